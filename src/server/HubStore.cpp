// Requests answered from storage: player lookup, leaderboards and achievements. The jobs run
// on the storage thread; their answers come back to the event loop.

#include "server/Hub.h"

#include "net/Protocol.h"
#include "net/Wire.h"
#include "server/Photo.h"

namespace server {

namespace {
using json = nlohmann::json;
using Done = std::function<void(Connection&)>;

// `what` with its article, as the log says it ("a score", "an achievement").
std::string withArticle(const char* what) {
    const bool vowel = std::string_view("aeiou").find(what[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(what);
}
}  // namespace

void Hub::players(Connection& c, const Request& r) {
    // Who the asker may see without asking storage: itself, its opponents of this run and the
    // player it invited last on this connection (whose id it has, and who saw its alias in the
    // invitation): the inviter names that player even when the invitation ended at once.
    const std::string& me = c.session.id;
    const auto& seen = opponents_[me];
    const std::string& invited = c.session.invited;
    std::vector<std::pair<std::string, bool>> asked;
    for (const auto& id : r.ids)
        asked.emplace_back(id, id == me || seen.count(id) > 0 || (!invited.empty() && id == invited));
    store(c, [this, asked, rid = r.rid, maxAnswer = options_.maxAnswer](Storage& storage) -> Done {
        // The answer's size is known before any photo is read.
        std::vector<std::string> shown;
        std::size_t size = 64;
        for (const auto& [id, known] : asked) {
            if (!known && !storage.onLeaderboard(id)) continue;
            const auto card = storage.playerSize(id);
            if (!card) continue;
            size += 64 + id.size() + card->first.size() * 6 + (card->second + 2) / 3 * 4;
            shown.push_back(id);
        }
        if (size > maxAnswer) {
            return [this, rid](Connection& c) { refuse(c, rid, "size", "the answer would be too large"); };
        }
        json list = json::array();
        for (const auto& id : shown) {
            if (auto card = storage.player(id)) {
                list.push_back({{"id", card->id}, {"alias", card->alias},
                                {"photo", net::toBase64(card->photo)}});
            }
        }
        return [this, rid, list = std::move(list)](Connection& c) {
            if (list.empty()) return refuse(c, rid, "unknown", "no such player");
            reply(c, rid, {{"players", list}});
        };
    });
}

void Hub::photo(Connection& c, const Request& r) {
    // Decoded and encoded again on the storage thread, off the relay's. A new photo takes its
    // token from the photo buckets here, as it is taken for decoding, whatever becomes of the
    // connection meanwhile; an upload found to be the one the stored photo was made from is
    // taken as it is, without a decode, and gives its token back (also when its connection
    // closed meanwhile).
    const auto now = Clock::now();
    const std::string source = c.session.source;
    const std::string busy = r.photo.empty() ? "" : photos_.check(source, now);
    const bool charged = !r.photo.empty() && busy.empty();
    if (charged) photos_.take(source, now);
    store(c, [this, photo = r.photo, me = c.session.id, rid = r.rid, busy, charged, source,
              space = options_.photoSpace](Storage& storage) -> Done {
        const std::string digest = photo.empty() ? "" : photoDigest(photo);
        if (!photo.empty() && storage.photoDigest(me) == digest) {
            if (charged) asio::post(io_, [this, source] { photos_.giveBack(source, Clock::now()); });
            return [this, rid](Connection& c) { reply(c, rid); };
        }
        if (!busy.empty()) {
            return [this, rid, busy](Connection& c) { refuse(c, rid, "rate", "no new photo now: " + busy); };
        }
        std::string error;
        const auto stored = photo.empty() ? std::optional<std::string>("") : reencodePhoto(photo, error);
        const auto result =
            stored ? storage.setPhoto(me, *stored, digest, space) : Storage::PhotoResult::Failed;
        return [this, rid, result, error](Connection& c) {
            // The game sends only a photo that decodes within these limits.
            if (!error.empty()) return refuseStrike(c, rid, "bad-photo", error);
            if (result == Storage::PhotoResult::Ok) return reply(c, rid);
            if (result == Storage::PhotoResult::NoRoom) {
                return refuse(c, rid, "limit", "the game network has no room for more photos");
            }
            logStorageError("a photo could not be stored", "a photo of " + c.session.id + " could not be stored");
            refuse(c, rid, "refused", "the photo could not be stored");
        };
    });
}

void Hub::scores(Connection& c, const Request& r) {
    store(c, [this, board = r.board, me = c.session.id, rid = r.rid](Storage& storage) -> Done {
        std::vector<ScoreEntry> top;
        std::optional<ScoreEntry> own;
        if (!storage.scores(board, me, net::kMaxScores, top, own)) {
            return [this, rid](Connection& c) {
                logStorageError("a leaderboard could not be read", "a leaderboard could not be read");
                refuse(c, rid, "refused", "the leaderboard could not be read");
            };
        }
        auto entry = [](const ScoreEntry& e) {
            return json{{"id", e.player}, {"alias", e.alias}, {"rank", e.rank}, {"value", e.value}};
        };
        json list = json::array();
        for (const auto& e : top) list.push_back(entry(e));
        json local = own ? entry(*own) : json(nullptr);
        return [this, rid, list = std::move(list), local = std::move(local)](Connection& c) {
            reply(c, rid, {{"scores", list}, {"local", local}});
        };
    });
}

void Hub::report(Connection& c, const Request& r) {
    resultReported(c);
    storeWrite(c, r.rid, "score", [board = r.board, me = c.session.id, value = r.value](Storage& s) {
        return s.report(board, me, value);
    });
}

void Hub::achieve(Connection& c, const Request& r) {
    storeWrite(c, r.rid, "achievement", [id = r.id, me = c.session.id, percent = r.percent](Storage& s) {
        return s.achieve(me, id, percent);
    });
}

void Hub::storeWrite(Connection& c, const std::optional<std::int64_t>& rid, const char* what,
                     std::function<bool(Storage&)> write) {
    store(c, [this, rid, what, write = std::move(write)](Storage& storage) -> Done {
        const bool ok = write(storage);
        // Acknowledged only once committed.
        return [this, ok, rid, what](Connection& c) {
            if (ok) return reply(c, rid);
            const std::string thing = withArticle(what);
            logStorageError(thing + " could not be stored", thing + " of " + c.session.id + " could not be stored");
            refuse(c, rid, "refused", std::string("the ") + what + " could not be stored");
        };
    });
}

void Hub::achievements(Connection& c, const Request& r) {
    store(c, [this, me = c.session.id, rid = r.rid](Storage& storage) -> Done {
        std::vector<AchievementEntry> found;
        if (!storage.achievements(me, found)) {
            return [this, rid](Connection& c) {
                refuse(c, rid, "refused", "the achievements could not be read");
            };
        }
        json list = json::array();
        for (const auto& a : found) list.push_back({{"id", a.id}, {"percent", a.percent}});
        return [this, rid, list = std::move(list)](Connection& c) {
            reply(c, rid, {{"achievements", list}});
        };
    });
}

}  // namespace server
