#pragma once
// Layout files read straight from assets/ as JSON trees, for checks that need no loader: names, kinds,
// timelines, and the screen's name search run over trees glued together the way the play screens
// attach their popups.

#include "support/read_file.hpp"

#include <map>
#include <memory>
#include <optional>
#include <rapidjson/document.h>
#include <string>
#include <vector>

namespace layout_check {

struct TreeNode {
    std::string file; // layout file the node came from
    std::string type;
    std::string name;
    const rapidjson::Value* json = nullptr;
    TreeNode* parent = nullptr;
    std::vector<TreeNode*> children;
};

// One parsed layout file and its node tree (nodes owned here).
class LayoutFile {
public:
    // Reads assets/layouts/<name>; `error` is set when the file is missing or not valid JSON.
    explicit LayoutFile(const std::string& name);

    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }
    const rapidjson::Document& doc() const { return doc_; }
    TreeNode* root() const { return root_; }
    const rapidjson::Value* timeline() const;
    std::vector<TreeNode*> all() const;           // depth-first, root first
    TreeNode* byName(const std::string& n) const; // first in depth-first order

private:
    TreeNode* build(const rapidjson::Value& v, TreeNode* parent);
    std::string name_;
    std::string error_;
    std::string text_;
    rapidjson::Document doc_;
    std::vector<std::unique_ptr<TreeNode>> nodes_;
    TreeNode* root_ = nullptr;
};

// The play screens' name search: direct children first, then for each child its direct children and
// then its subtree the same way; the first hit wins.
TreeNode* findNode(TreeNode* root, const std::string& name);

std::string layoutPath(const std::string& file);
std::string guidePath(const std::string& file);
using testing_support::readFile;

// Timeline value of `property` on node `node` at `frame`: linear between keys for numbers and
// number arrays, stepped for booleans and strings; nothing when no track covers it.
std::optional<std::vector<double>> numberAt(const rapidjson::Value& timeline, const std::string& node,
                                            const std::string& property, double frame);
std::optional<bool> boolAt(const rapidjson::Value& timeline, const std::string& node,
                           const std::string& property, double frame);

// A node's own value from the file (no timeline), with the format's defaults.
std::vector<double> numbers(const TreeNode& n, const char* member, std::vector<double> fallback);
bool flag(const TreeNode& n, const char* member, bool fallback);

// Whether anything the node draws can be seen at `frame` of the file's timeline: itself and every
// ancestor visible, no zero scale on the way up, and some opacity of its own.
bool showsAt(const LayoutFile& file, const TreeNode& n, double frame);
bool drawsSomething(const TreeNode& n);

} // namespace layout_check
