// A label of 2,000 lines (a long text from a layout or from the host) made into its texture with
// the SDL back end and the game's text font: the first frame that shows it pays this. Boxed, it
// keeps what fits its box; box-less, the first 64 lines.

#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/base/files.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/label.hpp"
#include "ratio_reporter.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr pf::Size FRAME{984, 1750};
constexpr int LINES = 2000;

std::shared_ptr<pf::SdlRenderer> setUp() {
    static std::shared_ptr<pf::SdlRenderer> renderer;
    if (renderer) return renderer;
    std::string error;
    renderer = pf::SdlRenderer::createOffscreen(FRAME, error);
    if (!renderer) {
        std::fprintf(stderr, "no offscreen renderer: %s\n", error.c_str());
        std::exit(1);
    }
    pf::Files::instance().setResourceRoot(std::string(BLOCKGAME_BUILD_RES_DIR) + "/..");
    pf::Director& director = pf::Director::instance();
    director.setRenderer(renderer);
    director.setFrameSize(FRAME);
    director.setDesignResolution(FRAME, pf::ResolutionPolicy::FixedWidth);
    return renderer;
}

std::string longText() {
    std::string text;
    for (int i = 0; i < LINES; ++i)
        text += "Line " + std::to_string(i) + " of a text that goes on and on for the whole page\n";
    return text;
}

void BM_Label2000Lines(benchmark::State& state) {
    setUp();
    const std::string text = longText();
    const bool boxed = state.range(0) != 0;
    for (auto _ : state) {
        auto label = pf::Label::create("", "res/fonts/text.ttf", 28);
        if (boxed) label->setDimensions({700, 400});
        label->setText(text);
        benchmark::DoNotOptimize(label->texture());
    }
}
BENCHMARK(BM_Label2000Lines)->Arg(1)->Arg(0)->ArgNames({"boxed"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithFigures(argc, argv, {});
}
