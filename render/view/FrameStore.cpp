/*
 * Holds the newest frame's pixels behind one mutex. From each damage rectangle it copies in only
 * the part that really changed, and it gathers those changes until the main thread takes them.
 * Store reports whether a redraw must be queued. RedrawTaken clears that flag and hands back the
 * gathered rectangle, so a Store returns true again only after the previous one was taken.
 */
#include "render/view/FrameStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vx::ui {

namespace {

// A rectangle with no area is ignored. Otherwise the result is the bounding box: {0,0,10,10} and
// {5,5,10,10} give {0,0,15,15}.
mtl::PixelRect united(const mtl::PixelRect& a, const mtl::PixelRect& b) {
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The part of the damage whose pixels differ from the kept frame's: a frame
// that redraws every control changes only what moved, and the window then
// repaints that alone. The whole damage when the sizes differ.
mtl::PixelRect changed_within(const FrameStore::Frame& kept, const unsigned char* pixels, int width,
                              int height, int pitch, mtl::PixelRect damage) {
    // The buffer size is checked as well as the dimensions, so an empty kept frame (before the
    // first Store) yields the whole damage.
    if (kept.width != width || kept.height != height ||
        kept.pixels.size() != size_t(width) * size_t(height) * 4)
        return damage;
    const mtl::PixelRect area = mtl::clamped_to(damage, width, height);
    const int x0 = area.x, y0 = area.y, x1 = area.x + area.width, y1 = area.y + area.height;
    const size_t keptPitch = size_t(width) * 4;
    int left = x1, right = x0, top = y1, bottom = y0;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* now = pixels + size_t(y) * size_t(pitch);
        const unsigned char* was = kept.pixels.data() + size_t(y) * keptPitch;
        const size_t from = size_t(x0) * 4, bytes = size_t(x1 - x0) * 4;
        // Identical rows are skipped with one comparison over the whole span.
        if (std::memcmp(now + from, was + from, bytes) == 0)
            continue;
        // This row differs somewhere inside the span, so both inward scans stop within it.
        int first = x0, last = x1 - 1;
        while (std::memcmp(now + size_t(first) * 4, was + size_t(first) * 4, 4) == 0)
            ++first;
        while (std::memcmp(now + size_t(last) * 4, was + size_t(last) * 4, 4) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last + 1);
        top = std::min(top, y);
        // Rows are visited in increasing y, so the last differing row sets the bottom. For
        // example, differences at (3,2) and (7,5) give {3,2,5,4}.
        bottom = y + 1;
    }
    if (top >= bottom)
        return {x0, y0, 0, 0};
    return {left, top, right - left, bottom - top};
}

} // namespace

bool FrameStore::Store(const unsigned char* pixels, int width, int height, int pitch,
                       mtl::PixelRect damage) {
    // A pitch shorter than a row of 4-byte pixels is refused.
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4)
        return false;
    std::lock_guard lock(mutex);
    const mtl::PixelRect changed = changed_within(frame, pixels, width, height, pitch, damage);
    const mtl::PixelRect copied = mtl::copy_damage(frame.pixels, frame.width, frame.height, pixels,
                                                   width, height, pitch, changed);
    frame.width = width;
    frame.height = height;
    // Changes gather even while a redraw is already queued, so the pending redraw still sees them
    // when it takes them.
    pending = united(pending, copied);
    // Every accepted call counts, including ones that changed nothing.
    ++stored;
    // A frame changing nothing on screen needs no redraw.
    if (redrawQueued || pending.width <= 0 || pending.height <= 0)
        return false;
    redrawQueued = true;
    return true;
}

mtl::PixelRect FrameStore::RedrawTaken() {
    std::lock_guard lock(mutex);
    redrawQueued = false;
    // Resets pending, so changes are counted afresh from this call.
    return std::exchange(pending, mtl::PixelRect{});
}

void FrameStore::WithKept(const std::function<void(const Frame&)>& fn) const {
    std::lock_guard lock(mutex);
    // fn runs while the mutex is held, so it must not call the store's other methods, which lock
    // the same non-recursive mutex.
    fn(frame);
}

int FrameStore::FramesStored() const {
    std::lock_guard lock(mutex);
    return stored;
}

} // namespace vx::ui
