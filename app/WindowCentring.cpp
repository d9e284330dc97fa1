/*
 * Works out where a window goes so that an editor is centred on the screen, or a frame is centred
 * in a work area.
 */
#include "app/WindowCentring.h"

namespace shell {

Placement CentredPlacement(int editorWidth, int editorHeight, int screenWidth, int screenHeight,
                           int clientWidth, int clientHeight, int frameWidth, int frameHeight) {
    const int extraWidth = frameWidth - clientWidth;
    const int extraHeight = frameHeight - clientHeight;
    // Example: a screen 1080 high, an editor 600 high and 39 of extra height give y = 540 - 300 -
    // 39 = 201, so the editor starts at 240 and is centred.
    return {screenWidth / 2 - editorWidth / 2, screenHeight / 2 - editorHeight / 2 - extraHeight,
            editorWidth + extraWidth, editorHeight + extraHeight};
}

Placement CentredInArea(int frameWidth, int frameHeight, int left, int top, int areaWidth,
                        int areaHeight) {
    return {left + areaWidth / 2 - frameWidth / 2, top + areaHeight / 2 - frameHeight / 2,
            frameWidth, frameHeight};
}

} // namespace shell
