// Pictures and sounds checked before decoding: sizes a header may claim, and files cut short.
// Real files of ours (the build's res/ and a test picture), damaged the ways a copy goes wrong.

#include "platform/base/picture_check.hpp"
#include "platform/base/sound_check.hpp"
#include "platform_base/temp_dir.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using testing_support::readFile;

std::string builtFile(const std::string& name) {
    const std::string path = std::string(BLOCKGAME_BUILD_RES_DIR) + "/" + name;
    EXPECT_TRUE(std::filesystem::exists(path)) << path << " is missing: build the resources";
    return readFile(path);
}

void putBe32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

} // namespace

TEST(PictureCheck, HugeClaimsAndCutFilesAreRefusedBeforeDecoding) {
    const std::string png = readFile(BLOCKGAME_SOURCE_DIR "/tests/fixtures/layouts/pic.png");
    const std::string jpeg = builtFile("image/aniad_zarovel.jpg");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    ASSERT_EQ(pf::pictureSize(png)->width, 40);
    ASSERT_EQ(pf::pictureSize(png)->height, 20);

    auto claiming = [&](std::uint32_t w, std::uint32_t h) {
        std::string b = png;
        putBe32(b, 16, w);
        putBe32(b, 20, h);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem; // "" when accepted
    };
    const Case cases[] = {
        {"our PNG", png, ""},
        {"our JPEG", jpeg, ""},
        {"JPEG with padding after its end", jpeg + std::string(16, '\0'), ""},
        {"8192 x 8192", claiming(8192, 8192), ""},
        {"100,000 x 100,000", claiming(100000, 100000), "100000 x 100000 pixels is more than 8192 on a side"},
        {"8193 wide", claiming(8193, 1), "more than 8192"},
        {"4 billion tall", claiming(1, 0xFFFFFFFF), "damaged"},
        {"zero wide", claiming(0, 20), "damaged"},
        {"PNG cut after its header", png.substr(0, 40), "cut short"},
        {"PNG cut before IEND", png.substr(0, png.size() - 12), "cut short"},
        {"PNG cut in its signature", png.substr(0, 6), "not a PNG or JPEG"},
        {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), "cut short"},
        {"JPEG cut in its header", jpeg.substr(0, 8), "cut short"},
        {"empty", "", "not a PNG or JPEG"},
        {"text", "hello", "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        const std::string problem = pf::pictureProblem(c.bytes);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.what;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        }
    }
}

// A picture stored smaller says in a text chunk the size it is drawn at; a damaged one is drawn
// at its own size rather than at a size it does not have.
TEST(PictureCheck, ThePictureStoredSmallerGivesTheSizeItIsDrawnAt) {
    const std::string png = readFile(BLOCKGAME_SOURCE_DIR "/tests/fixtures/layouts/pic.png"); // 40 x 20
    ASSERT_GT(png.size(), 33u);
    auto withText = [&](const std::string& text) { // a tEXt chunk right after the header (CRC unchecked)
        std::string chunk(4, '\0');
        putBe32(chunk, 0, std::uint32_t(text.size()));
        return png.substr(0, 33) + chunk + "tEXt" + text + std::string(4, '\0') + png.substr(33);
    };
    struct Case {
        const char* what;
        std::string bytes;
        int width, height;
    };
    const Case cases[] = {
        {"no chunk", png, 40, 20},
        {"drawn four times", withText(std::string("drawn size\0", 11) + "160 80"), 160, 80},
        {"another text", withText(std::string("Comment\0", 8) + "160 80"), 40, 20},
        {"one number", withText(std::string("drawn size\0", 11) + "160"), 40, 20},
        {"zero", withText(std::string("drawn size\0", 11) + "0 80"), 40, 20},
        {"over the limit", withText(std::string("drawn size\0", 11) + "9000 80"), 40, 20},
        {"a length past the end", png.substr(0, 33) + std::string("\x7F\0\0\0tEXt", 8), 40, 20},
    };
    for (const Case& c : cases) {
        const std::optional<pf::PictureSize> size = pf::drawnSize(c.bytes);
        ASSERT_TRUE(size) << c.what;
        EXPECT_EQ(size->width, c.width) << c.what;
        EXPECT_EQ(size->height, c.height) << c.what;
    }
    const std::optional<pf::PictureSize> background = pf::drawnSize(builtFile("csb/BG9/BG.png"));
    ASSERT_TRUE(background);
    EXPECT_EQ(background->width, 984);
    EXPECT_EQ(background->height, 1750);
    EXPECT_LT(pf::pictureSize(builtFile("csb/BG9/BG.png"))->width, 984); // stored smaller
}

TEST(SoundCheck, FilesCutShortAreRefused) {
    const std::string mp3 = builtFile("sound/restart.mp3");
    ASSERT_GT(mp3.size(), 1000u);
    const std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x05", 10) + "abcde";
    // A WAV of 8 bytes of samples, and an Ogg stream of two pages (the second one last).
    const std::string wav = "RIFF" + std::string("\x30\x00\x00\x00", 4) + "WAVEfmt " +
                            std::string(24, '\x01') + "data" + std::string("\x08\x00\x00\x00", 4) +
                            std::string(8, '\x02');
    auto oggPage = [](char flags) { return "OggS" + std::string(1, '\0') + flags + std::string(40, '\x03'); };
    const std::string ogg = oggPage(2) + oggPage(4);
    struct Case {
        const char* what;
        std::string bytes;
        bool refused;
    };
    const Case cases[] = {
        {"our MP3", mp3, false},
        {"our MP3 behind an ID3 tag", id3 + mp3, false},
        {"MP3 missing its last byte", mp3.substr(0, mp3.size() - 1), true},
        {"MP3 cut in half", mp3.substr(0, mp3.size() / 2), true},
        {"MP3 cut inside its ID3 tag", id3.substr(0, 12), true},
        {"WAV", wav, false},
        {"WAV cut in its samples", wav.substr(0, wav.size() - 3), true},
        {"WAV cut in its header", wav.substr(0, 10), true},
        {"Ogg", ogg, false},
        {"Ogg without its last page", oggPage(2) + oggPage(0), true},
        {"Ogg cut inside its last page", ogg.substr(0, ogg.size() - 30), true},
        {"something else", "not a sound at all", false},
    };
    for (const Case& c : cases) {
        const std::string problem = pf::soundProblem(c.bytes);
        EXPECT_EQ(!problem.empty(), c.refused) << c.what << ": " << problem;
    }
    EXPECT_EQ(pf::soundProblem(mp3.substr(0, 1200)),
              "cut short: 1200 of " + std::to_string(mp3.size()) + " bytes");
}
