// Checks what the resource build made in res/: every sheet parses and keeps its frames inside its
// texture without overlaps, every picture the game or the layouts look up is in some sheet, and
// every texture, sound and font is there and well formed.

#include "platform/base/picture_check.hpp"
#include "support/read_file.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <rapidjson/document.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRes = BLOCKGAME_BUILD_RES_DIR;

std::vector<unsigned char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using testing_support::readFile;

struct ImageSize {
    int width = 0;
    int height = 0;
};

unsigned be16(const std::vector<unsigned char>& b, size_t at) {
    return unsigned(b[at]) << 8 | b[at + 1];
}
uint32_t be32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(be16(b, at)) << 16 | be16(b, at + 2);
}

// Width and height from a PNG's IHDR or a JPEG's start-of-frame marker.
std::optional<ImageSize> imageSize(const fs::path& file) {
    std::vector<unsigned char> b = readBytes(file);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() >= 24 && std::equal(kPng, kPng + 8, b.begin()) &&
        std::string(b.begin() + 12, b.begin() + 16) == "IHDR")
        return ImageSize{int(be32(b, 16)), int(be32(b, 20))};
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    while (at + 9 < b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        unsigned marker = b[at + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return ImageSize{int(be16(b, at + 7)), int(be16(b, at + 5))};
        at += 2 + be16(b, at + 2);
    }
    return std::nullopt;
}

struct Rect {
    int x, y, w, h;
    fs::path texture; // the sheet's, or the frame's own (a part of the sheet)
};

struct Sheet {
    fs::path texture;
    std::map<std::string, Rect> frames;
};

const std::vector<std::string> kSheets = {"csb/cube.plist",
                                          "csb/item.plist",
                                          "csb/main.plist",
                                          "csb/popup.plist",
                                          "image/aniad_zarovel.plist",
                                          "image/aniad_zarovel_subsys.plist"};

// Reads a sheet; on a malformed one it records a failure and returns what it could read.
Sheet loadSheet(const std::string& name) {
    Sheet sheet;
    rapidjson::Document doc;
    std::string text = readFile(kRes / name);
    doc.Parse(text.c_str(), text.size());
    EXPECT_FALSE(doc.HasParseError()) << name;
    if (doc.HasParseError() || !doc.IsObject()) return sheet;
    auto texture = doc.FindMember("texture");
    auto frames = doc.FindMember("frames");
    EXPECT_TRUE(texture != doc.MemberEnd() && texture->value.IsString()) << name;
    EXPECT_TRUE(frames != doc.MemberEnd() && frames->value.IsObject()) << name;
    if (texture == doc.MemberEnd() || !texture->value.IsString() || frames == doc.MemberEnd() ||
        !frames->value.IsObject())
        return sheet;
    // A bare name sits next to the sheet; "res/..." is a path from the resource root.
    auto place = [&](const std::string& tex) {
        return tex.rfind("res/", 0) == 0 ? kRes.parent_path() / tex : (kRes / name).parent_path() / tex;
    };
    sheet.texture = place(texture->value.GetString());
    for (auto& f : frames->value.GetObject()) {
        auto rect = f.value.IsObject() ? f.value.FindMember("rect") : f.value.MemberEnd();
        bool ok = f.value.IsObject() && rect != f.value.MemberEnd() && rect->value.IsArray() &&
                  rect->value.Size() == 4;
        for (unsigned i = 0; ok && i < 4; ++i)
            ok = rect->value[i].IsInt();
        EXPECT_TRUE(ok) << name << ": " << f.name.GetString();
        if (ok) {
            const auto& r = rect->value;
            auto own = f.value.FindMember("texture");
            const bool hasOwn = own != f.value.MemberEnd() && own->value.IsString();
            sheet.frames[f.name.GetString()] = {r[0].GetInt(), r[1].GetInt(), r[2].GetInt(), r[3].GetInt(),
                                                hasOwn ? place(own->value.GetString()) : sheet.texture};
        }
    }
    return sheet;
}

std::map<std::string, std::string> allFrames() {
    std::map<std::string, std::string> where;
    for (const auto& name : kSheets)
        for (const auto& [frame, rect] : loadSheet(name).frames)
            where.emplace(frame, name);
    return where;
}

TEST(ResourcesArt, SheetsParseAndKeepFramesInsideTheirTextureWithoutOverlap) {
    for (const auto& name : kSheets) {
        SCOPED_TRACE(name);
        Sheet sheet = loadSheet(name);
        EXPECT_FALSE(sheet.frames.empty());
        std::vector<std::pair<std::string, Rect>> rects(sheet.frames.begin(), sheet.frames.end());
        for (size_t i = 0; i < rects.size(); ++i) {
            const auto& [frame, r] = rects[i];
            std::optional<ImageSize> size = imageSize(r.texture);
            ASSERT_TRUE(size) << r.texture << " is missing or not a PNG/JPEG";
            EXPECT_LE(size->width, 4096);
            EXPECT_LE(size->height, 4096);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= size->width &&
                        r.y + r.h <= size->height)
                << frame << " [" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "] outside "
                << size->width << " x " << size->height;
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect& o = rects[j].second;
                // Frames of the same pixels (a loop's held poses) share one rectangle.
                const bool shared =
                    o.texture == r.texture && o.x == r.x && o.y == r.y && o.w == r.w && o.h == r.h;
                bool apart = shared || o.texture != r.texture || r.x + r.w <= o.x || o.x + o.w <= r.x ||
                             r.y + r.h <= o.y || o.y + o.h <= r.y;
                EXPECT_TRUE(apart) << frame << " overlaps " << rects[j].first;
            }
        }
    }
}

TEST(ResourcesArt, EveryFrameTheGameLooksUpIsInSomeSheet) {
    std::map<std::string, std::string> where = allFrames();
    std::vector<std::string> names = {"cube_1_0.png",
                                      "hand.png",
                                      "icon_s_arrow.png",
                                      "btn_r_on.png",
                                      "btn_r_off.png",
                                      "icon_s_voice.png",
                                      "icon_s_voice_n.png",
                                      "icon_s_shake.png",
                                      "icon_s_shake_n.png",
                                      "pan_soc_txt_good.png",
                                      "pan_soc_txt_great.png",
                                      "pan_soc_txt_excellent.png",
                                      "pan_soc_txt_unbelievable.png",
                                      "pan_soc_txt_amazing.png"};
    for (int type = 1; type <= 6; ++type) {
        for (const char* look : {"", "_l", "_s"})
            names.push_back("cube_1_" + std::to_string(type) + look + ".png");
        names.push_back("cube_dis_" + std::to_string(type) + ".png");
    }
    for (const auto& name : names)
        EXPECT_TRUE(where.count(name)) << name;

    // The cube cells are drawn on a 107 px pitch at 108 px.
    Sheet cubes = loadSheet("csb/cube.plist");
    for (const auto& [frame, r] : cubes.frames) {
        if (frame.rfind("cube_1_", 0) == 0) {
            EXPECT_TRUE(r.w == 108 && r.h == 108) << frame;
        }
    }

    // The home animations stop at the first missing number, so they must count up from 1.
    struct Sequence {
        const char* sheet;
        const char* pattern;
    };
    for (const Sequence& s : {Sequence{"image/aniad_zarovel.plist", "aniad_classic_%03d.png"},
                              Sequence{"image/aniad_zarovel_subsys.plist", "aniad_subsys_%d.png"}}) {
        Sheet sheet = loadSheet(s.sheet);
        int count = 0;
        char name[64];
        while (std::snprintf(name, sizeof name, s.pattern, count + 1), sheet.frames.count(name))
            ++count;
        EXPECT_GE(count, 24) << s.pattern;
        EXPECT_EQ(size_t(count), sheet.frames.size()) << s.sheet << " holds frames outside the sequence";
    }
}

// The layout files use the pictures assets/README.md lists; each must exist where it says.
TEST(ResourcesArt, EveryPictureTheReadmePromisesExists) {
    std::string readme = readFile(fs::path(BLOCKGAME_SOURCE_DIR) / "assets" / "README.md");
    ASSERT_FALSE(readme.empty());
    size_t framesAt = readme.find("## Sprite frames");
    ASSERT_NE(framesAt, std::string::npos);
    std::map<std::string, std::string> where = allFrames();

    std::regex quoted("\"([A-Za-z0-9_]+\\.png)\"");
    std::string frames = readme.substr(framesAt);
    int promised = 0;
    for (std::sregex_iterator it(frames.begin(), frames.end(), quoted), end; it != end; ++it, ++promised)
        EXPECT_TRUE(where.count((*it)[1])) << (*it)[1] << " is listed in assets/README.md but in no sheet";
    EXPECT_GT(promised, 80);

    std::regex file("`(res/[A-Za-z0-9_/]+\\.(png|jpg|ttf|plist))`");
    std::string files = readme.substr(0, framesAt);
    for (std::sregex_iterator it(files.begin(), files.end(), file), end; it != end; ++it)
        EXPECT_TRUE(fs::exists(kRes.parent_path() / (*it)[1].str())) << (*it)[1];
}

TEST(ResourcesArt, TexturesAndFontsArePresent) {
    for (const char* name : {"9pat_mask.png", "9pat_pan_bg.png", "9pat_pan_bgd.png", "9pat_pan_bot.png",
                             "9pat_pan_top.png", "bg_homeplant.png", "bg_light.png", "BG.png", "col_pan.png",
                             "loading_bg.png", "logo.png", "pan_9.png", "warning.png"}) {
        fs::path file = kRes / "csb" / "BG9" / name;
        EXPECT_TRUE(imageSize(file)) << file;
    }
    // Stored smaller (smooth gradients), they are drawn at the design size their PNG gives.
    for (const char* name : {"BG.png", "loading_bg.png"}) {
        const std::string png = readFile(kRes / "csb" / "BG9" / name);
        std::optional<pf::PictureSize> size = pf::drawnSize(png);
        ASSERT_TRUE(size);
        EXPECT_TRUE(size->width == 984 && size->height == 1750) << name << " is not drawn at the design size";
    }
    for (const char* name : {"fonts/score.ttf", "fonts/text.ttf", "fonts/LICENSE-DejaVu.txt"}) {
        std::error_code ec;
        EXPECT_GT(fs::file_size(kRes / name, ec), 1000u) << name;
    }
}

// Walks an MP3 frame by frame (after an optional ID3v2 tag); returns the duration in seconds, or
// a negative number at the first byte that is not a valid MPEG-1 layer III frame header.
double mp3Seconds(const std::vector<unsigned char>& b, int* sampleRate) {
    static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    size_t at = 0;
    if (b.size() > 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3')
        at = 10 + (size_t(b[6] & 0x7f) << 21 | size_t(b[7] & 0x7f) << 14 | size_t(b[8] & 0x7f) << 7 |
                   (b[9] & 0x7f));
    long frames = 0;
    while (at + 4 <= b.size()) {
        // Sync, MPEG-1, layer III.
        if (b[at] != 0xFF || (b[at + 1] & 0xFE) != 0xFA) return -1;
        int bitrate = kBitrates[b[at + 2] >> 4];
        int rate = kRates[(b[at + 2] >> 2) & 3];
        if (bitrate == 0 || rate == 0) return -1;
        *sampleRate = rate;
        at += 144 * bitrate * 1000 / rate + ((b[at + 2] >> 1) & 1);
        ++frames;
    }
    return frames > 0 && at == b.size() ? frames * 1152.0 / *sampleRate : -1;
}

TEST(ResourcesArt, SoundsDecodeAndLastAsLongAsTheirMoment) {
    struct Sound {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Sound sounds[] = {
        {"bgm1.mp3", 20, 40},     {"bgm2.mp3", 20, 40},           {"btn_pause.mp3", 0.02, 0.5},
        {"restart.mp3", 0.1, 2},  {"blockchoose.mp3", 0.02, 0.6}, {"Block_Misplacing_Sound.mp3", 0.05, 1},
        {"streak_1.mp3", 0.1, 2}, {"highscore.mp3", 0.3, 3},      {"time_count.mp3", 0.02, 0.5},
        {"lose.mp3", 0.3, 3},     {"new_record.mp3", 0.3, 3},     {"scrollCore.mp3", 0.6, 1.6},
    };
    for (const Sound& s : sounds) {
        SCOPED_TRACE(s.name);
        std::vector<unsigned char> bytes = readBytes(kRes / "sound" / s.name);
        ASSERT_FALSE(bytes.empty());
        int rate = 0;
        double seconds = mp3Seconds(bytes, &rate);
        EXPECT_EQ(rate, 44100);
        // The encoder adds up to two frames of delay and padding.
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds + 0.06);
    }
}

TEST(ResourcesArt, Mp3WalkerRejectsDamagedFiles) {
    std::vector<unsigned char> good = readBytes(kRes / "sound" / "btn_pause.mp3");
    ASSERT_GT(good.size(), 100u);
    int rate = 0;
    ASSERT_GT(mp3Seconds(good, &rate), 0);
    std::vector<unsigned char> cut(good.begin(), good.end() - 7);
    EXPECT_LT(mp3Seconds(cut, &rate), 0) << "a truncated last frame";
    std::vector<unsigned char> garbage(good.size(), 0x41);
    EXPECT_LT(mp3Seconds(garbage, &rate), 0);
}

} // namespace
