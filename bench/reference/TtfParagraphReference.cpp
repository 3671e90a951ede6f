// The plain way to draw a cached paragraph with SDL: the paragraph of
// BenchParagraph.h rendered once with SDL2_ttf (blended, wrapped) into a
// texture, then copied eight times per frame through SDL's OpenGL ES 2.0
// renderer into a 640 x 960 window, cleared and presented; prints the
// frames per second over the run, as bench_text does:
//
//   bench_text_reference font.ttf [pixel size (16)] [seconds (5)]

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "../BenchParagraph.h"
#include "../BenchWindow.h"

int main(int argc, char** argv) {
    bench_paragraph::Args args;
    if (!bench_paragraph::parseArgs(argc, argv, args)) return 2;
    if (!bench::startVideo() || TTF_Init() != 0) return 1;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_Window* window = SDL_CreateWindow("text", 0, 0, 640, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    TTF_Font* font = TTF_OpenFont(args.font, args.size);
    if (!renderer || !font) {
        std::fprintf(stderr, "setup failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, bench_paragraph::kText, SDL_Color{255, 255, 255, 255},
                                       Uint32(bench_paragraph::kWrapWidth));
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
    if (!texture) return 1;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);

    auto drawFrame = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < bench_paragraph::kCopies; ++i) {
            const SDL_Rect to{bench_paragraph::copyX(i), bench_paragraph::copyY(i), w, h};
            SDL_RenderCopy(renderer, texture, nullptr, &to);
        }
        SDL_RenderPresent(renderer);
    };
    for (int i = 0; i < 10; ++i) drawFrame();
    bench_paragraph::report(bench::runFrames(args.seconds, drawFrame));

    SDL_DestroyTexture(texture);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
