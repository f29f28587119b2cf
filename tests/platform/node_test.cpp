// The scene graph: transforms, draw order, colour cascading and lookups.

#include "platform/scene/node.hpp"
#include "platform/scene/sprite.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>

namespace {

// Rotation and scaling go through floating-point arithmetic, so points are compared to within a
// thousandth on each axis instead of exactly.
void expectNear(pf::Vec2 got, pf::Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
}

} // namespace

TEST(Node, WorldConversionFollowsPositionScaleRotationAndAnchor) {
    auto root = pf::Node::create();
    root->setPosition(100, 200);
    root->setScale(2);
    auto child = pf::Node::create();
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(5, 5);
    root->addChild(child);
    // The anchor sits on the position: the content centre maps to the parent's (5, 5).
    expectNear(child->convertToWorldSpace({5, 10}), {110, 210});
    // The way back must undo both levels: (110, 210) less the root's (100, 200), divided by its
    // scale of 2, is (5, 5) in the root, which is the child's centre.
    expectNear(child->convertToNodeSpace({110, 210}), {5, 10});

    child->setRotation(90); // clockwise: the content's +x points down
    // The point (10, 10) lies 5 to the right of the centre (5, 10). The turn makes that 5
    // downwards, giving (5, 0) in the parent, and the root maps it to (100 + 2 * 5, 200 + 0).
    expectNear(child->convertToWorldSpace({10, 10}), {110, 200});
    // The box is in the parent's space: the quarter turn swaps the 10 x 20 content to 20 x 10, and
    // the root's scale of 2 is not counted.
    const pf::Rect box = child->boundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 10, 1e-3);
    // Turning happens about the anchor, so the node's own world position is the same as before the
    // rotation.
    expectNear(child->worldPosition(), {110, 210});
}

TEST(Node, ChildrenKeepZOrderThenArrivalAndLookupsFindDirectChildren) {
    auto root = pf::Node::create();
    auto a = pf::Node::create(), b = pf::Node::create(), c = pf::Node::create();
    // The third argument is a name when it is a string and a tag when it is a number, so b can be
    // found by tag 7 only.
    root->addChild(a, 5, "a");
    root->addChild(b, -1, 7);
    root->addChild(c, 5, "c");
    ASSERT_EQ(root->children().size(), 3u);
    EXPECT_EQ(root->children()[0], b);
    EXPECT_EQ(root->children()[1], a);
    EXPECT_EQ(root->children()[2], c);
    // Changing z on a node already in the tree must reorder its siblings too: b, a, c becomes b,
    // c, a.
    a->setLocalZOrder(10);
    EXPECT_EQ(root->children()[2], a);
    EXPECT_EQ(root->getChildByName("c"), c.get());
    EXPECT_EQ(root->getChildByTag(7), b.get());
    EXPECT_EQ(root->getChildByName("missing"), nullptr);
    auto grandchild = pf::Node::create();
    a->addChild(grandchild, 0, "deep");
    EXPECT_EQ(root->getChildByName("deep"), nullptr);
}

// Depth first: a whole earlier branch is searched before a later sibling, and with visibleOnly a
// hidden parent hides its children too.
TEST(Node, FindByNameSearchesDepthFirstAndCanSkipHiddenBranches) {
    auto root = pf::Node::create();
    auto first = pf::Node::create(), second = pf::Node::create();
    auto deep = pf::Node::create(), shallow = pf::Node::create(), shown = pf::Node::create();
    root->addChild(first, 0, "first");
    root->addChild(second, 1, "second");
    first->addChild(deep, 0, "target");
    second->addChild(shallow, 0, "target");
    second->addChild(shown, 1, "only_here");

    EXPECT_EQ(root->findByName("target"), deep.get());
    EXPECT_EQ(root->findByName("first"), first.get());
    // This differs from getChildByName, which looks at direct children alone.
    EXPECT_EQ(first->findByName("first"), first.get()); // the node itself counts
    EXPECT_EQ(root->findByName("missing"), nullptr);

    first->setVisible(false);
    EXPECT_EQ(root->findByName("target"), deep.get());
    // deep is still visible itself. It is passed over because its parent is hidden, so the search
    // goes on into the second branch.
    EXPECT_EQ(root->findByName("target", true), shallow.get());
    second->setVisible(false);
    EXPECT_EQ(root->findByName("only_here", true), nullptr);
    EXPECT_EQ(root->findByName("only_here"), shown.get());
}

TEST(Node, OpacityAndColourCascadeOnlyWhereEnabled) {
    auto parent = pf::Node::create();
    auto child = pf::Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor({100, 200, 255});
    // Cascading is off on a new node, so the parent's values do not reach the child until both
    // switches are set below.
    EXPECT_EQ(child->displayedOpacity(), 255);
    EXPECT_EQ(child->displayedColor(), pf::Color3B::white());
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    child->setOpacity(128);
    // The two opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.25, stored as
    // 64. The child's white leaves the parent's colour unchanged.
    EXPECT_EQ(child->displayedOpacity(), 64);
    EXPECT_EQ(child->displayedColor(), (pf::Color3B{100, 200, 255}));
}

TEST(Node, RemovingAndReparentingKeepsRunningStateRight) {
    testing_support::Harness h;
    auto scene = pf::Scene::create();
    h.run(scene);
    auto node = pf::Node::create();
    auto kid = pf::Node::create();
    node->addChild(kid);
    EXPECT_FALSE(kid->isRunning());
    // Joining a running scene starts the whole subtree, so kid changes state although only its
    // parent was added.
    scene->addChild(node);
    EXPECT_TRUE(kid->isRunning());
    // The local pointer keeps node alive after it leaves the scene, and kid stays attached to it
    // while both stop running.
    node->removeFromParent();
    EXPECT_FALSE(kid->isRunning());
    EXPECT_EQ(node->parent(), nullptr);
    auto other = pf::Node::create();
    other->addChild(kid); // already has a parent: refused, not stolen
    EXPECT_EQ(kid->parent(), node.get());
}

TEST(Node, SpriteWithUnknownFrameKeepsWhatItShowedAndDrawsNothingWhenEmpty) {
    testing_support::Harness h;
    auto frame = std::make_shared<pf::SpriteFrame>();
    frame->name = "known.png";
    frame->texture = std::make_shared<pf::Texture>();
    frame->rect = {0, 0, 108, 108};
    frame->originalSize = {108, 108};
    pf::SpriteFrameCache::instance().add(frame);
    auto sprite = pf::Sprite::createWithSpriteFrameName("known.png");
    EXPECT_EQ(sprite->contentSize(), (pf::Size{108, 108}));
    // A failed change returns false and leaves the earlier frame in place, so the sprite does not
    // go blank.
    EXPECT_FALSE(sprite->setSpriteFrame("missing.png"));
    EXPECT_EQ(sprite->frameName(), "known.png");
    auto empty = pf::Sprite::createWithSpriteFrameName("missing.png");
    EXPECT_EQ(empty->frameName(), "");

    auto scene = pf::Scene::create();
    scene->addChild(sprite);
    scene->addChild(empty);
    h.run(scene);
    h.director().draw(h.renderer());
    // Both sprites are in the running scene, but only the one with a frame yields a quad.
    EXPECT_EQ(h.renderer().lastFrameQuads(), 1u);
}
