#include "platform/scene/director.hpp"

#include "platform/base/context.hpp"
#include "platform/base/file_writer.hpp"
#include "platform/base/http.hpp"
#include "platform/base/log.hpp"

#include <algorithm>
#include <utility>

namespace pf {
namespace {

// Used until a back end is installed: loads nothing, measures text roughly.
class NoRenderer final : public RenderBackend {
public:
    TexturePtr loadTexture(const std::string&) override { return nullptr; }
    TexturePtr renderText(const std::string&, const TextStyle&) override { return nullptr; }
    Size measureText(const std::string& text, const TextStyle& style) override {
        // text.size() counts bytes, not letters, so text outside ASCII is measured from a larger
        // count.
        return guessTextSize(text.size(), style.size);
    }
    void beginFrame(Color4B) override {}
    void drawQuad(const Quad&) override {}
    void endFrame() override {}
};

// Lists a node after its children of negative z and before the rest, so z of -1, 0 and 2 gives
// child, node, child, child. The single split relies on the children being sorted by z. An
// invisible node leaves out its whole subtree.
void collectDrawOrder(Node* node, std::vector<Node*>& out) {
    if (!node->isVisible()) return;
    const auto& children = node->children();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i)
        collectDrawOrder(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i)
        collectDrawOrder(children[i].get(), out);
}

} // namespace

Director& Director::instance() {
    // A reset drops the scenes (their saves land) and the program's renderer.
    return Context::own<Director>(Context::Stage::scenes, [](Director& d) {
        d.reset();
        d.setRenderer(nullptr);
    });
}

Director::Director() : overlay_(Node::create()), renderer_(std::make_shared<NoRenderer>()) {
    overlay_->setName("overlay");
    // The overlay belongs to no scene, so nothing else would enter it. reset empties it but leaves
    // it entered.
    overlay_->onEnter();
}

void Director::reset() {
    if (running_) hide(running_);
    stack_.clear();
    running_.reset();
    pending_.reset();
    pendingChange_ = Change::None;
    overlay_->removeAllChildren();
    overlay_->stopAllActions();
    overlay_->unscheduleAllCallbacks();
    touches_.clear();
    // A node that outlives the reset (the overlay) registers again when it next gets work.
    for (auto& w : workers_)
        if (auto n = w.lock()) n->clearRegistration();
    workers_.clear();
    view_.reset();
    state_ = ViewState{};
    holdUntilFirstFrame_ = false;
    afterFirstFrame_.clear();
    // The saves of the scenes just dropped are on disk before the next run or the exit reads them.
    if (!FileWriter::instance().flush(FileWriter::SHUTDOWN_WAIT_MS))
        Log::printf("file writer: writes still queued after %ld ms at reset", FileWriter::SHUTDOWN_WAIT_MS);
}

// ---- scenes ----------------------------------------------------------------------------------

void Director::runWithScene(const ScenePtr& scene) {
    // There is one slot for requests: the last call before the next step wins, and a run after a
    // push replaces the push.
    pendingChange_ = Change::Run;
    pending_ = scene;
}

void Director::pushScene(const ScenePtr& scene) {
    pendingChange_ = Change::Push;
    pending_ = scene;
}

void Director::popScene() {
    pendingChange_ = Change::Pop;
    pending_.reset();
}

void Director::show(const ScenePtr& scene) {
    running_ = scene;
    // Sized before onEnter so the scene can lay itself out there. This also catches up a scene
    // that lay lower in the stack during a resize, since only the running one is resized then.
    scene->setContentSize(visibleSize());
    scene->onEnter();
    scene->onShown();
}

void Director::hide(const ScenePtr& scene) {
    scene->onExit();
    scene->onHidden();
}

void Director::applyPendingScene() {
    // The request is taken out before it is acted on, so one made from the scene hooks below
    // survives until the next step.
    const Change change = pendingChange_;
    ScenePtr next = std::move(pending_);
    pendingChange_ = Change::None;
    switch (change) {
    case Change::None:
        return;
    case Change::Run:
        if (!next) return;
        if (running_) hide(running_);
        // Only the top is replaced: running C on a stack of A, B leaves A, C. The old scene lives
        // on in running_ until show.
        if (!stack_.empty())
            stack_.back() = next;
        else
            stack_.push_back(next);
        show(next);
        return;
    case Change::Push:
        if (!next) return;
        if (running_) hide(running_);
        stack_.push_back(next);
        show(next);
        return;
    case Change::Pop:
        if (stack_.size() < 2) return; // the last scene stays
        hide(stack_.back());
        stack_.pop_back();
        // This scene was hidden when another was pushed over it, so it goes through onEnter and
        // onShown again.
        show(stack_.back());
        return;
    }
}

// ---- view ------------------------------------------------------------------------------------

void Director::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
    // A view without a width keeps the earlier frame size. The fit is not worked out here but by
    // the next setFrameSize or setDesignResolution.
    if (view_ && view_->frameSize.width > 0) state_.frameSize = view_->frameSize;
}

void Director::setFrameSize(Size pixels) {
    state_.frameSize = pixels;
    if (view_) view_->frameSize = pixels;
    // Keeps the policy in force, even if the new frame shape would make fitDesign choose the other
    // one.
    state_.fit = fitDesignWithPolicy(state_.frameSize, state_.design, state_.fit.policy);
    if (running_) running_->setContentSize(state_.fit.visible);
}

void Director::setDesignResolution(Size design, ResolutionPolicy policy) {
    state_.design = design;
    state_.fit = fitDesignWithPolicy(state_.frameSize, design, policy);
    if (running_) running_->setContentSize(state_.fit.visible);
}

Vec2 Director::pixelToWorld(Vec2 pixel) const {
    const float s = state_.fit.scale > 0 ? state_.fit.scale : 1;
    // Pixel y runs down from the top and world y runs up. With a frame height of 1000 and scale 2,
    // pixel 100,200 becomes 50,400, and worldToPixel turns it back.
    return {pixel.x / s, (state_.frameSize.height - pixel.y) / s};
}

Vec2 Director::worldToPixel(Vec2 world) const {
    const float s = state_.fit.scale > 0 ? state_.fit.scale : 1;
    return {world.x * s, state_.frameSize.height - world.y * s};
}

// ---- frame loop ------------------------------------------------------------------------------

void Director::addWorker(std::weak_ptr<Node> node) {
    // A dead node's entry would keep its memory (one block with its count) until the next frame.
    if (Node::takeDeadWorkers() > 0)
        std::erase_if(workers_, [](const std::weak_ptr<Node>& w) { return w.expired(); });
    workers_.push_back(std::move(node));
}

void Director::afterFirstFrame(std::function<void()> work) {
    if (holdUntilFirstFrame_ && state_.frames < 2)
        afterFirstFrame_.push_back(std::move(work));
    else
        work();
}

void Director::step(float dt) {
    if (!state_.animating) return;
    ++state_.frames;
    if (state_.frames == 2) // the entries draw after each step: the first frame is out
        for (auto& work : std::exchange(afterFirstFrame_, {}))
            work();
    applyPendingScene();
    // The network's library opens once the first frame is out (drawn after the first step).
    if (state_.frames == 2) HttpClient::instance().start();
    HttpClient::instance().pollCompleted();
    FileWriter::instance().pollCompleted();

    // Lock every worker for the whole frame: a node removed by a callback stays alive until the
    // frame ends, stops running, and is skipped by the later phases.
    // The buffer is moved out, so a step nested in a callback works on its own.
    std::vector<NodePtr> live = std::move(live_);
    live.clear();
    for (auto& w : workers_)
        if (auto n = w.lock()) live.push_back(std::move(n));

    for (auto& n : live)
        if (n->isRunning()) n->stepActions(dt);
    for (auto& n : live)
        if (n->isRunning() && n->isUpdateScheduled()) n->update(dt);
    for (auto& n : live)
        if (n->isRunning()) n->stepTimers(dt);

    std::erase_if(workers_, [](const std::weak_ptr<Node>& w) {
        auto n = w.lock();
        return !n || !n->hasWork();
    });
    // A node dropped here re-registers the next time it gets work.
    for (auto& n : live)
        if (!n->hasWork()) n->clearRegistration();
    live.clear(); // removed nodes die here, at the end of the frame
    live_ = std::move(live);
}

void Director::draw(RenderBackend& renderer) {
    renderer.beginFrame({0, 0, 0, 255});
    // White and 255 are the neutral starting values for colour and opacity. The overlay comes
    // second and so lies on top.
    if (running_) running_->visit(renderer, Affine::identity(), 255, Color3B::white());
    overlay_->visit(renderer, Affine::identity(), 255, Color3B::white());
    renderer.endFrame();
}

// The pointers own nothing: use them before the tree changes.
std::vector<Node*> Director::drawOrder() const {
    std::vector<Node*> out;
    if (running_) collectDrawOrder(running_.get(), out);
    collectDrawOrder(overlay_.get(), out);
    return out;
}

void Director::setRenderer(std::shared_ptr<RenderBackend> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_shared<NoRenderer>();
}

RenderBackend& Director::renderer() {
    return *renderer_;
}

void applyFrameSize(Size pixels) {
    Director& director = Director::instance();
    director.setFrameSize(pixels);
    director.setDesignResolution(director.designSize(), fitDesign(pixels, director.designSize()).policy);
}

} // namespace pf
