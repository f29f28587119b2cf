// libFuzzer entry: any bytes as a layout file, then as its timeline, laid out and played.
// Seeds: assets/layouts/*.csb tests/fixtures/layouts/*.csb tests/fixtures/desktop/*.json

#include "board/design_size.hpp"
#include "platform/backend/null/null_renderer.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/timeline.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        pf::Log::setQuiet(true);
        useDesignView(pf::Director::instance());
        pf::Director::instance().setRenderer(std::make_shared<pf::NullRenderer>());
        return true;
    }();
    (void)ready;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pf::NodePtr root = pf::Layout::loadFromString(bytes, "fuzz.csb");
    auto timeline = pf::Timeline::loadFromString(bytes, "fuzz.csb");
    if (!root) return 0;
    for (pf::Size s : {pf::Size{984, 2132}, pf::Size{1313, 1750}, pf::Size{0, 0}})
        pf::Layout::applySize(*root, s);
    if (timeline) {
        timeline->runOn(*root);
        timeline->playRange(0, 120, true);
        for (int i = 0; i < 8; ++i)
            timeline->step(1.0f / 7);
        timeline->gotoFrameAndPause(3);
    }
    return 0;
}
