#include "platform/network/Identity.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "net/Alias.h"
#include "net/Wire.h"
#include "photo/Photo.h"
#include "platform/system/DataFolder.h"
#include "platform/system/WhiteSpace.h"

namespace platform::network {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A variable's value without the white space around it (spaces of any width, tabs, line
// ends), as a player who pastes a name or an id may leave it.
std::string trimmedEnv(const char* name) { return std::string(platform::withoutWhiteSpaceAround(env(name))); }

std::string systemError() { return std::strerror(errno); }

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the key file without following a link, and only when it is safe to trust: the safe
// reader opens without blocking, so a FIFO or a device is refused instead of waited on.
std::optional<net::KeyPair> readKey(const std::string& path, std::string& error, bool& missing) {
    platform::ReadRules rules;
    rules.maxBytes = net::kKeySize;
    rules.followLinks = false;
    rules.ownerOnly = true;
    std::string problem;
    const auto bytes = readFile(path, rules, &problem);
    missing = !bytes && problem.empty();
    if (missing) {
        error = path + ": no such file";
        return std::nullopt;
    }
    auto key = bytes && bytes->size() == net::kKeySize ? net::keyPairFromPrivate(*bytes) : std::nullopt;
    if (key) return key;
    if (!bytes && problem.rfind("is larger", 0) != 0) {
        error = path + " " + problem + "; it must be a regular file of this user with mode 0600: fix or remove it";
    } else {
        error = path + " holds no key; remove it to sign in as a new player";
    }
    return std::nullopt;
}

// Writes a fresh key through a private temporary file linked into place, so that two games
// starting at once in one folder end up with the same key and nothing is ever overwritten.
bool writeKey(const std::string& path, const net::KeyPair& key, std::string& error) {
    std::string tmp = path + ".tmpXXXXXX";
    const int fd = ::mkstemp(tmp.data());  // mode 0600
    if (fd < 0) {
        error = "cannot write " + path + ": " + systemError();
        return false;
    }
    bool ok = writeAll(fd, key.privateKey) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    if (!ok) error = "cannot write " + path + ": " + systemError();
    ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

std::optional<net::KeyPair> storedKey(const std::string& folder, std::string& error) {
    bool missing = false;
    auto key = readKey(folder + "/" + kKeyFile, error, missing);
    if (missing) error = folder + " holds no player key yet: the game makes one at its first sign-in";
    return key;
}

std::optional<net::KeyPair> loadOrCreateKey(const std::string& folder, std::string& error) {
    const std::string path = folder + "/" + kKeyFile;
    bool missing = false;
    if (auto key = readKey(path, error, missing)) return key;
    if (!missing) return std::nullopt;
    const auto fresh = net::generateKeyPair();
    if (!fresh) {
        error = "cannot make a key pair";
        return std::nullopt;
    }
    if (!writeKey(path, *fresh, error)) return std::nullopt;
    return readKey(path, error, missing);  // the key that won, if another game wrote one first
}

std::string cleanedAlias(std::string name) {
    name = std::string(platform::withoutWhiteSpaceAround(name));
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    if (name.size() > net::kMaxName) {
        std::size_t cut = net::kMaxName;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
        name.resize(cut);
    }
    return std::string(platform::withoutWhiteSpaceAround(name));  // the cut may end in white space
}

// Why `alias` cannot be sent as a name at all, said of what holds it ("" when it can).
std::string formProblem(const std::string& alias) {
    if (!platform::isValidUtf8(alias)) return "is not UTF-8 text";
    if (alias.size() > net::kMaxName) {
        return "holds an alias longer than " + std::to_string(net::kMaxName) + " bytes";
    }
    if (alias.empty() || cleanedAlias(alias) != alias) {
        const auto why = net::aliasProblem(alias);
        return std::string("holds no valid alias (") +
               (why ? net::aliasProblemText(*why) : "it begins or ends with a space") + ")";
    }
    return {};
}

// Why `alias` cannot be taken as a new name on the game network ("" when it can): the rules of
// the sign-in panel and the service, so that a preset name is never refused later in silence.
std::string aliasProblem(const std::string& alias) {
    if (!platform::isValidUtf8(alias) || alias.size() > net::kMaxName) return formProblem(alias);
    if (const auto why = net::aliasProblem(alias)) {
        return std::string("holds no valid alias (") + net::aliasProblemText(*why) + ")";
    }
    return formProblem(alias);
}

std::string storedAlias(const std::string& folder, std::string* problem) {
    if (problem) problem->clear();
    const std::string path = folder + "/" + kAliasFile;
    std::string why;
    const auto text = readFile(path, kAliasFileCap, &why);
    std::string alias;
    if (text) {
        // The first line, without its ending: `echo Ana > player.alias` keeps "Ana". A
        // byte-order mark some editors put first and white space around the name (an
        // editor's, or a no-break or ideographic space pasted after it) are no part of it:
        // the service takes none at an alias's ends.
        std::string_view line = std::string_view(*text).substr(0, text->find('\n'));
        if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        alias = platform::withoutWhiteSpaceAround(line);
        // The service accepted it once: sent as it is, even where its rules now refuse it (the
        // service takes it as this key's stored alias).
        why = formProblem(alias);
    }
    if (why.empty()) return alias;
    if (problem) *problem = path + " " + why + "; the alias is chosen again at sign-in";
    return {};
}

bool storeAlias(const std::string& folder, const std::string& alias) {
    return writeFileAtomic(folder + "/" + kAliasFile, alias);
}

std::string defaultAlias() {
    std::string name;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) name = pw->pw_name;
    if (name.empty()) name = env("USER");
    name = cleanedAlias(name);
    return name.empty() ? "Player" : name;
}

std::optional<Identity> localIdentity(const std::string& folder, std::string& error) {
    auto key = loadOrCreateKey(folder, error);
    if (!key) return std::nullopt;
    Identity me;
    me.key = std::move(*key);
    std::string keptProblem;
    const std::string kept = storedAlias(folder, &keptProblem);
    // Surrounding white space aside, XALVOR_PLAYER follows the panel's rules, unless it is the kept
    // alias.
    if (const std::string preset = trimmedEnv("XALVOR_PLAYER"); !preset.empty()) {
        const bool isKept = preset == kept;
        if (const std::string why = isKept ? "" : aliasProblem(preset); why.empty()) {
            me.alias = preset;
        } else {
            std::cerr << "xalvor: XALVOR_PLAYER " << why << "; the alias is chosen at sign-in\n";
        }
    }
    if (me.alias.empty()) {
        me.alias = kept;
        if (!keptProblem.empty()) std::cerr << "xalvor: " << keptProblem << '\n';
    }
    if (const std::string path = env("XALVOR_PLAYER_PHOTO"); !path.empty()) {
        // Refused here as the service would refuse it: a photo others cannot see is not shown.
        std::string problem;
        const auto bytes = readFile(path, net::kMaxPhoto, &problem);
        auto shown = bytes ? photo::framedPhoto(*bytes, problem) : std::nullopt;
        if (!bytes && problem.empty()) problem = "does not exist";
        if (!shown) {
            std::cerr << "xalvor: XALVOR_PLAYER_PHOTO " << path << ": " << problem
                      << "; playing without a photo\n";
        } else {
            me.photo = *bytes;
            me.shownPhoto = std::move(*shown);
        }
    }
    return me;
}

std::string inviteRecipient() {
    // Else as it stands: the game refuses what is no player id, saying so, rather than sending
    // it or playing a random opponent in its place.
    return trimmedEnv("XALVOR_INVITE");
}

}  // namespace platform::network
