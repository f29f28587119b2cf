#pragma once
// The director: the scene stack and the running scene, the view (frame size, design resolution,
// visible area), the frame loop (interval, stop and restart), the overlay layer above all scenes,
// touch dispatch and the per-frame stepping of actions and timers.
//
// One frame, step(dt): scene changes asked for since the last frame take effect, finished HTTP
// requests report, then every node's actions advance, then per-frame updates run, then timers.

#include "platform/scene/application.hpp"
#include "platform/scene/design_resolution.hpp"
#include "platform/scene/render.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/touch.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace pf {

class Director {
public:
    static Director& instance();
    // Back to a fresh state: no scenes, empty overlay, no workers, default view (tests).
    void reset();

    // ---- scenes (a push or run takes effect at the start of the next frame) ----
    void runWithScene(const ScenePtr& scene);
    void pushScene(const ScenePtr& scene);
    void popScene();
    Scene* runningScene() const { return running_.get(); }
    ScenePtr runningScenePtr() const { return running_; }
    const std::vector<ScenePtr>& sceneStack() const { return stack_; }
    // Applies pending scene changes now (the frame does it first anyway).
    void applyPendingScene();

    // ---- view ----
    // The program installs the view it draws to; a game may create one when there is none.
    void setView(std::shared_ptr<View> view);
    View* view() const { return view_.get(); }
    void setFrameSize(Size pixels);
    Size frameSize() const { return state_.frameSize; }
    void setDesignResolution(Size design, ResolutionPolicy policy);
    Size designSize() const { return state_.design; }
    ResolutionPolicy resolutionPolicy() const { return state_.fit.policy; }
    Size visibleSize() const { return state_.fit.visible; }
    Vec2 visibleOrigin() const { return {0, 0}; }
    float viewScale() const { return state_.fit.scale; } // pixels per design unit
    void setContentScaleFactor(float f) { state_.contentScale = f; }
    float contentScaleFactor() const { return state_.contentScale; }
    Vec2 pixelToWorld(Vec2 pixel) const; // pixel origin top-left, y down
    Vec2 worldToPixel(Vec2 world) const;

    // ---- frame loop ----
    void setAnimationInterval(double seconds) { state_.interval = seconds; }
    double animationInterval() const { return state_.interval; }
    void stopAnimation() { state_.animating = false; }
    void startAnimation() { state_.animating = true; }
    bool isAnimating() const { return state_.animating; }
    // One frame of game time. Does nothing while the loop is stopped.
    void step(float dt);
    // Draws the running scene, then the overlay. Draw never changes state.
    void draw(RenderBackend& renderer);
    std::uint64_t frameCount() const { return state_.frames; }
    // Work the first frame does not need (opening the store, the sound device). Where the entry
    // holds it (a browser tab, whose first frame waits for all of it), it is done in order at the
    // start of the second step, once the first frame is on screen; elsewhere at once.
    void afterFirstFrame(std::function<void()> work);
    void holdUntilFirstFrame(bool hold) { holdUntilFirstFrame_ = hold; }

    Node& overlay() { return *overlay_; }
    TouchDispatcher& touches() { return touches_; }

    // The drawing back end textures and labels load through (a null one by default).
    void setRenderer(std::shared_ptr<RenderBackend> renderer);
    RenderBackend& renderer();

    // Front-to-back touch order: index of each node in draw order (internal, for the dispatcher).
    std::vector<Node*> drawOrder() const;
    void addWorker(std::weak_ptr<Node> node); // internal: nodes with timers or actions

private:
    friend class Context; // keeps the one director
    Director();
    void show(const ScenePtr& scene);
    void hide(const ScenePtr& scene);

    std::vector<ScenePtr> stack_;
    ScenePtr running_;
    enum class Change { None, Run, Push, Pop };
    Change pendingChange_ = Change::None;
    ScenePtr pending_;

    // The view and the loop as a fresh director has them; reset() goes back to these.
    struct ViewState {
        // No frame and no design until the application sets them.
        Size frameSize;
        Size design;
        ViewFit fit{ResolutionPolicy::FixedHeight, {}, 1};
        float contentScale = 1;
        double interval = FRAME_INTERVAL;
        bool animating = true;
        std::uint64_t frames = 0;
    } state_;

    std::shared_ptr<View> view_;
    NodePtr overlay_;
    TouchDispatcher touches_;
    std::shared_ptr<RenderBackend> renderer_;
    std::vector<std::weak_ptr<Node>> workers_;
    std::vector<NodePtr> live_; // step()'s buffer, kept for its capacity
    bool holdUntilFirstFrame_ = false;
    std::vector<std::function<void()>> afterFirstFrame_;
};

// Tells the director the drawable now has `pixels` and picks the design policy for that shape
// again (fixed width when taller than the design, else fixed height); nothing is letter-boxed.
void applyFrameSize(Size pixels);

} // namespace pf
