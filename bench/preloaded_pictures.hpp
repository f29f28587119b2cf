#pragma once
// Every picture the loading screen registers, as resource names: each sheet's texture (as the sheet
// or the startup list names it) and the textures of the sheet's parts, then the loose textures.

#include "shell/loading_scene.hpp"
#include "shell/startup_sheets.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <rapidjson/document.h>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline std::vector<std::string> preloadedPictures(const std::string& resRoot) {
    std::vector<std::string> files;
    auto add = [&](const std::string& sheet, std::string name) {
        if (name.empty()) return;
        if (name.find('/') == std::string::npos) name = sheet.substr(0, sheet.find_last_of('/') + 1) + name;
        if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    };
    for (const StartupSheet& sheet : STARTUP_SHEETS) {
        std::ifstream in(resRoot + "/" + sheet.sheet);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        doc.Parse(text.str().c_str());
        const bool ok = !doc.HasParseError() && doc.IsObject();
        if (*sheet.texture)
            add(sheet.sheet, sheet.texture);
        else if (ok && doc.HasMember("texture") && doc["texture"].IsString())
            add(sheet.sheet, doc["texture"].GetString());
        if (!ok || !doc.HasMember("frames") || !doc["frames"].IsObject()) continue;
        for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it)
            if (it->value.IsObject() && it->value.HasMember("texture") && it->value["texture"].IsString())
                add(sheet.sheet, it->value["texture"].GetString());
    }
    files.insert(files.end(), std::begin(LoadingScene::TEXTURES), std::end(LoadingScene::TEXTURES));
    return files;
}

} // namespace bench
