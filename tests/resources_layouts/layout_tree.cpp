#include "layout_tree.hpp"

#include <fstream>
#include <sstream>

namespace layout_check {

std::string layoutPath(const std::string& file) {
    return std::string(BLOCKGAME_SOURCE_DIR) + "/assets/layouts/" + file;
}
std::string guidePath(const std::string& file) {
    return std::string(BLOCKGAME_SOURCE_DIR) + "/assets/guide/" + file;
}

LayoutFile::LayoutFile(const std::string& name) : name_(name) {
    bool found = false;
    text_ = readFile(layoutPath(name), &found);
    if (!found) {
        error_ = "missing";
        return;
    }
    doc_.Parse(text_.c_str(), text_.size());
    if (doc_.HasParseError()) {
        error_ = "not JSON (offset " + std::to_string(doc_.GetErrorOffset()) + ")";
        return;
    }
    if (!doc_.IsObject() || !doc_.HasMember("root") || !doc_["root"].IsObject()) {
        error_ = "no root node";
        return;
    }
    root_ = build(doc_["root"], nullptr);
}

TreeNode* LayoutFile::build(const rapidjson::Value& v, TreeNode* parent) {
    auto owned = std::make_unique<TreeNode>();
    TreeNode* n = owned.get();
    nodes_.push_back(std::move(owned));
    n->file = name_;
    n->json = &v;
    n->parent = parent;
    if (v.HasMember("type") && v["type"].IsString()) n->type = v["type"].GetString();
    if (v.HasMember("name") && v["name"].IsString()) n->name = v["name"].GetString();
    if (v.HasMember("children") && v["children"].IsArray()) {
        for (const auto& c : v["children"].GetArray()) {
            if (c.IsObject()) n->children.push_back(build(c, n));
        }
    }
    return n;
}

const rapidjson::Value* LayoutFile::timeline() const {
    if (!ok() || !doc_.HasMember("timeline") || !doc_["timeline"].IsObject()) return nullptr;
    return &doc_["timeline"];
}

std::vector<TreeNode*> LayoutFile::all() const {
    std::vector<TreeNode*> out;
    std::vector<TreeNode*> stack;
    if (root_) stack.push_back(root_);
    while (!stack.empty()) {
        TreeNode* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

TreeNode* LayoutFile::byName(const std::string& n) const {
    for (TreeNode* t : all()) {
        if (t->name == n) return t;
    }
    return nullptr;
}

TreeNode* findNode(TreeNode* root, const std::string& name) {
    if (!root) return nullptr;
    for (TreeNode* c : root->children) {
        if (c->name == name) return c;
    }
    for (TreeNode* c : root->children) {
        for (TreeNode* cc : c->children) {
            if (cc->name == name) return cc;
        }
        if (TreeNode* hit = findNode(c, name)) return hit;
    }
    return nullptr;
}

namespace {

const rapidjson::Value* findTrack(const rapidjson::Value& timeline, const std::string& node,
                                  const std::string& property) {
    if (!timeline.HasMember("tracks") || !timeline["tracks"].IsArray()) return nullptr;
    for (const auto& t : timeline["tracks"].GetArray()) {
        if (t.IsObject() && t.HasMember("node") && t["node"].IsString() && node == t["node"].GetString() &&
            t.HasMember("property") && t["property"].IsString() && property == t["property"].GetString() &&
            t.HasMember("keys") && t["keys"].IsArray() && !t["keys"].Empty()) {
            return &t["keys"];
        }
    }
    return nullptr;
}

std::vector<double> asNumbers(const rapidjson::Value& v) {
    std::vector<double> out;
    if (v.IsNumber()) {
        out.push_back(v.GetDouble());
    } else if (v.IsArray()) {
        for (const auto& x : v.GetArray()) {
            if (x.IsNumber()) out.push_back(x.GetDouble());
        }
    }
    return out;
}

} // namespace

std::optional<std::vector<double>> numberAt(const rapidjson::Value& timeline, const std::string& node,
                                            const std::string& property, double frame) {
    const rapidjson::Value* keys = findTrack(timeline, node, property);
    if (!keys) return std::nullopt;
    const auto& k = keys->GetArray();
    auto keyFrame = [&](rapidjson::SizeType i) { return k[i][0].GetDouble(); };
    if (frame <= keyFrame(0)) return asNumbers(k[0][1]);
    for (rapidjson::SizeType i = 0; i + 1 < k.Size(); ++i) {
        double f0 = keyFrame(i), f1 = keyFrame(i + 1);
        if (frame >= f0 && frame <= f1) {
            std::vector<double> a = asNumbers(k[i][1]), b = asNumbers(k[i + 1][1]);
            double t = f1 > f0 ? (frame - f0) / (f1 - f0) : 1.0;
            for (std::size_t j = 0; j < a.size() && j < b.size(); ++j)
                a[j] += (b[j] - a[j]) * t;
            return a;
        }
    }
    return asNumbers(k[k.Size() - 1][1]);
}

std::optional<bool> boolAt(const rapidjson::Value& timeline, const std::string& node,
                           const std::string& property, double frame) {
    const rapidjson::Value* keys = findTrack(timeline, node, property);
    if (!keys) return std::nullopt;
    const auto& k = keys->GetArray();
    bool value = k[0][1].IsBool() && k[0][1].GetBool();
    for (const auto& key : k) {
        if (key[0].GetDouble() <= frame && key[1].IsBool()) value = key[1].GetBool();
    }
    return value;
}

std::vector<double> numbers(const TreeNode& n, const char* member, std::vector<double> fallback) {
    if (!n.json->HasMember(member)) return fallback;
    std::vector<double> v = asNumbers((*n.json)[member]);
    return v.empty() ? fallback : v;
}

bool flag(const TreeNode& n, const char* member, bool fallback) {
    if (!n.json->HasMember(member) || !(*n.json)[member].IsBool()) return fallback;
    return (*n.json)[member].GetBool();
}

bool drawsSomething(const TreeNode& n) {
    return n.type == "Sprite" || n.type == "Button" || n.type == "Text" || n.type == "BitmapFontLabel" ||
           n.type == "ColorRect" || n.type == "LoadingBar";
}

bool showsAt(const LayoutFile& file, const TreeNode& n, double frame) {
    const rapidjson::Value* tl = file.timeline();
    for (const TreeNode* p = &n; p; p = p->parent) {
        std::optional<bool> visible = tl ? boolAt(*tl, p->name, "visible", frame) : std::nullopt;
        if (!visible.value_or(flag(*p, "visible", true))) return false;
        std::optional<std::vector<double>> scale = tl ? numberAt(*tl, p->name, "scale", frame) : std::nullopt;
        for (double s : scale.value_or(numbers(*p, "scale", {1.0}))) {
            if (s == 0) return false;
        }
    }
    std::optional<std::vector<double>> opacity = tl ? numberAt(*tl, n.name, "opacity", frame) : std::nullopt;
    std::vector<double> o = opacity.value_or(numbers(n, "opacity", {255}));
    return !o.empty() && o[0] > 0;
}

} // namespace layout_check
