#pragma once
// The layout files the game opens by name, with the nodes it looks up in each (name, kind, and the
// node it must sit in) and the animations it plays. Shared by the checks of the files as JSON and
// the checks of the trees the game's loader builds from them.

#include <ostream>
#include <string>
#include <vector>

namespace layout_manifest {

struct Need {
    std::string name;
    std::string type;   // "" = any; "Label" = a bitmap-font or text label
    std::string within; // "" = anywhere; else the node must lie inside this named node
};

struct FileSpec {
    std::string file;
    std::vector<Need> nodes;
    std::vector<std::string> animations;
    bool timeline = true;
    // The screen shows it and never hides it again: after this animation nothing of it may show.
    std::string endsEmpty;
};

// Test names and failure messages show the file, not the bytes.
inline void PrintTo(const FileSpec& spec, std::ostream* out) {
    *out << spec.file;
}

inline const std::string BFL = "BitmapFontLabel";
inline const std::string BTN = "Button";

inline const std::vector<FileSpec>& specs() {
    static const std::vector<FileSpec> all = [] {
        std::vector<Need> mainNodes = {{"game_root", "Node", ""},           {"top_left", "Node", ""},
                                       {"preBlock0", "Node", ""},           {"preBlock1", "Node", ""},
                                       {"preBlock2", "Node", ""},           {"BitmapFontLabel", BFL, ""},
                                       {"BitmapFontLabel_1", BFL, ""},      {"BitmapFontLabel_2", BFL, ""},
                                       {"BitmapFontLabel_reduce", BFL, ""}, {"btn_pause", BTN, ""},
                                       {"ani_rotate_loop_0", "Node", ""},   {"ani_rotate_loop_1", "Node", ""},
                                       {"ani_rotate_loop_2", "Node", ""},   {"Node_s", "Node", ""}};
        std::vector<Need> classicNodes = mainNodes;
        classicNodes.push_back({"btn_r", BTN, ""});
        classicNodes.push_back({"btn_r_ad", BTN, ""});
        std::vector<Need> resultNodes = {{"BitmapFontLabel_4", BFL, ""}, {"BitmapFontLabel_4_0", BFL, ""},
                                         {"ani_bnr_cup", "", ""},        {"btn_result", BTN, ""},
                                         {"btn_rank", BTN, ""},          {"btn_fa", BTN, ""},
                                         {"btn_share", BTN, ""}};
        return std::vector<FileSpec>{
            {"Loading.csb",
             {{"Node_prog", "Node", ""}, {"LoadingBar", "LoadingBar", "Node_prog"}},
             {},
             false},
            {"Home.csb",
             {{"lb_classic_best", "Label", ""},
              {"lb_subs_best", "Label", ""},
              {"btn_classic", BTN, ""},
              {"btn_crazymove", BTN, ""},
              {"Button_rank", BTN, ""},
              {"Button_share", BTN, ""},
              {"Button_voice", BTN, ""},
              {"icon_s_voice", "Sprite", "Button_voice"},
              {"aniad_classic", "Sprite", ""},
              {"aniad_subs", "Sprite", ""}},
             {"in", "out"}},
            {"MainScene.csb", classicNodes, {"in"}},
            {"MainScene_subsys.csb", mainNodes, {"in"}},
            {"ani_cube_dis.csb",
             {{"Node_position", "Node", ""}, {"cube_dis", "Sprite", "Node_position"}},
             {}},
            {"ani_pan_good.csb",
             {{"pan_soc_txt_good", "Sprite", ""}, {"BitmapFontLabel", BFL, ""}},
             {"in"},
             true,
             "in"},
            {"ani_score.csb", {{"lb_score", "Label", ""}}, {"in"}, true, "in"},
            {"ani_pan_comb.csb",
             {{"BitmapFontLabel_1", BFL, ""}, {"BitmapFontLabel_2", BFL, ""}},
             {"in"},
             true,
             "in"},
            {"ani_new_best.csb", {}, {"in"}},
            {"ani_new_best_subsys.csb", {}, {"in"}},
            {"ani_new_best_s.csb", {{"BitmapFontLabel", BFL, ""}}, {"in"}},
            {"ani_new_best_s_subsys.csb", {{"BitmapFontLabel", BFL, ""}}, {"in"}},
            {"ani_rotate_loop.csb", {}, {"in"}},
            {"ani_star.csb", {}, {"in"}},
            {"Gameover.csb", resultNodes, {"in", "out"}},
            {"Gameover_subsys.csb", resultNodes, {"in", "out"}},
            {"New_record.csb", {{"BitmapFontLabel_1", BFL, ""}}, {"in"}, true, "in"},
            {"popup_continue.csb", {{"btn_close", BTN, ""}, {"btn_n_ad", BTN, ""}}, {"in", "out"}},
            {"popup_set.csb",
             {{"btn_shake", BTN, ""},
              {"icon_s_shake", "Sprite", "btn_shake"},
              {"btn_voice", BTN, ""},
              {"icon_s_voice", "Sprite", "btn_voice"},
              {"btn_home", BTN, ""},
              {"btn_restart", BTN, ""},
              {"btn_close", BTN, ""},
              {"btn_rank", BTN, ""}},
             {"in", "out"}},
            {"popup_tut.csb", {{"btn_n_ok", BTN, ""}}, {"in", "out"}, true, "out"},
            {"popup_support.csb",
             {{"Text_3", "Text", ""}, {"btn_no_thanks", BTN, ""}, {"btn_n_support", BTN, ""}},
             {"in", "out"}},
            {"Tut_top.csb", {}, {"in"}},
            {"Dialog_adbreak.csb", {}, {"in"}, true, "in"},
        };
    }();
    return all;
}

} // namespace layout_manifest
