// What a photo may cost the service: decoding bounded by the bytes sent, and by the photo
// buckets from the moment a photo is taken for decoding.

#include <sys/resource.h>

#include "ServiceFixture.h"
#include "TestPng.h"

using namespace servertest;

namespace {

// The peak resident memory of this process, in bytes.
std::size_t peakMemory() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::size_t(usage.ru_maxrss) * 1024;
}

}  // namespace

TEST_F(ServiceTest, AChunkClaimingMoreThanWasSentIsRefusedWithoutTakingItsSize) {
    start();
    const std::size_t before = peakMemory();
    for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP"}) {
        auto p = player(std::string("Claims ") + type, pngOfChunks({{type, "ab"}}, 0x7fffffff));
        EXPECT_EQ(p->photoReply["reason"], "bad-photo") << type << ": " << p->photoReply;
    }
    EXPECT_LT(peakMemory() - before, 256u << 20);

    // Text and profile chunks of their true size are skipped, and the photo is taken.
    auto honest = connect("127.0.0.2");
    const std::string profile = std::string("sRGB\0\0", 6) + std::string(40, 'x');
    honest->signIn("Honest", std::nullopt,
                   pngOfChunks({{"tEXt", std::string("Comment\0hello", 13)},
                                {"zTXt", std::string("Title\0\0x", 8)}, {"iCCP", profile}}));
    EXPECT_TRUE(honest->photoReply.value("ok", false)) << honest->photoReply;
    EXPECT_TRUE(play(*honest, *player("Other")));
}

TEST_F(ServiceTest, PhotosAreChargedWhenTakenForDecodingWhateverBecomesOfTheirConnection) {
    options_.photos.sourceBurst = 8;
    options_.photos.perSource = 1e-6;
    start();
    // An unchanged upload is not decoded and gives its token back.
    const auto anaKey = *net::generateKeyPair();
    const std::string anaPhoto = makePng(30, 30);
    for (int i = 0; i < 3; ++i) {
        auto ana = connect();
        ana->signIn("Ana", anaKey, anaPhoto);
        EXPECT_TRUE(ana->photoReply.value("ok", false)) << ana->photoReply;
    }
    // Clients that close right after sending their photo are charged for it.
    for (int i = 0; i < 3; ++i) {
        auto closer = connect();
        ASSERT_TRUE(closer->signIn("Closer " + std::to_string(i)).value("ok", false));
        closer->send({{"op", "photo"}, {"rid", 9}, {"photo", net::toBase64(makePng(40 + i, 40))}});
    }
    // Sent at once, the photos get only the tokens left: 8 - Ana's one - the closers' 3.
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 16; ++i) crowd.push_back(player("Crowd " + std::to_string(i)));
    for (int i = 0; i < 16; ++i) {
        crowd[i]->send({{"op", "photo"}, {"rid", 9}, {"photo", net::toBase64(makePng(50 + i, 50))}});
    }
    int taken = 0, rate = 0;
    for (auto& c : crowd) {
        const auto answer = c->event("reply", 10s);
        ASSERT_TRUE(answer);
        taken += answer->value("ok", false);
        rate += answer->value("reason", "") == "rate";
    }
    EXPECT_EQ(taken, 4);
    EXPECT_EQ(rate, 12);

    auto honest = connect("127.0.0.2");
    honest->signIn("Honest", std::nullopt, makePng(60, 60));
    EXPECT_TRUE(honest->photoReply.value("ok", false)) << honest->photoReply;
    EXPECT_TRUE(play(*honest, *crowd[0]));
}
