// The game's lookup of a layout node by name: depth first with a one-level look-ahead.

#include "platform/scene/find_node.hpp"

#include <gtest/gtest.h>

namespace {

pf::NodePtr child(const pf::NodePtr& parent, const std::string& name) {
    auto node = pf::Node::create();
    node->setName(name);
    parent->addChild(node);
    return node;
}

TEST(FindNode, SearchesDeepWithALookAheadAndTheEarlierSubtreeWins) {
    auto root = pf::Node::create();
    auto a = child(root, "a");
    auto deep = child(child(child(child(a, "b"), "c"), "d"), "target"); // five levels down
    auto later = child(root, "later");
    auto shallow = child(later, "target");
    auto direct = child(child(root, "z"), "x");

    EXPECT_EQ(pf::findNode(root.get(), "target"), deep.get());
    EXPECT_EQ(pf::findNode(later.get(), "target"), shallow.get());
    EXPECT_EQ(pf::findNode(root.get(), "x"), direct.get());
    EXPECT_EQ(pf::findNode(root.get(), "missing"), nullptr);
    EXPECT_EQ(pf::findNode(nullptr, "a"), nullptr);

    // The look-ahead: a child's direct child is found before anything deeper in that child.
    // (A plain depth-first walk would meet the one under "b" first.)
    child(a->getChildByName("b")->sharedFromThis(), "y");
    auto grand = child(a, "y");
    EXPECT_EQ(pf::findNode(root.get(), "y"), grand.get());
}

TEST(FindNode, VisibleOnlyPassesOverHiddenBranches) {
    auto root = pf::Node::create();
    auto hiddenPopup = child(root, "popup_a");
    auto hiddenClose = child(hiddenPopup, "btn_close");
    auto shownPopup = child(root, "popup_b");
    auto shownClose = child(child(shownPopup, "body"), "btn_close");
    hiddenPopup->setVisible(false);

    EXPECT_EQ(pf::findNode(root.get(), "btn_close"), hiddenClose.get());
    EXPECT_EQ(pf::findNode(root.get(), "btn_close", true), shownClose.get());
    shownClose->setVisible(false);
    EXPECT_EQ(pf::findNode(root.get(), "btn_close", true), nullptr);
}

} // namespace
