/*
 * Hands out a small ring of BGRA8 textures as drawables and passes each presented frame to a
 * presenter. nextDrawable waits on the shared DrawablePool for a free slot, reuses or recreates
 * that slot's texture, marks it busy and wraps it in a Drawable. Destroying the Drawable frees the
 * slot and wakes waiters. A drawable reaches its presenter at most once, and HeadlessPresenter
 * copies only the damaged rows while the frame size stays the same.
 */
#include "platform/mtl/MtlLayer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace mtl {

// Held by the layer and by every drawable it hands out, so a slot can still be freed after the
// layer is gone; mutex guards busy, and released is signalled whenever a slot is freed.
struct DrawablePool {
    std::mutex mutex;
    std::condition_variable released;
    std::array<bool, MetalLayer::kDrawableCount> busy{};
    std::array<std::shared_ptr<Texture>, MetalLayer::kDrawableCount> textures;
};

// Negative sizes count as zero, and each far edge is clamped no lower than its near edge, so the
// size is never negative; e.g. {-5, 10, 20, 5} within 10 x 12 gives {0, 10, 10, 2}.
PixelRect clamped_to(PixelRect r, int width, int height) {
    const int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
    const int x1 = std::clamp(r.x + std::max(r.width, 0), x0, width);
    const int y1 = std::clamp(r.y + std::max(r.height, 0), y0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect copy_damage(std::vector<unsigned char>& kept, int keptWidth, int keptHeight,
                      const unsigned char* pixels, int width, int height, int pitch,
                      PixelRect damage) {
    PixelRect r{0, 0, width, height};
    // Only a buffer that already holds a frame of exactly this size can take a partial copy; in
    // any other case it is resized and every row is copied, whatever the damage says.
    if (keptWidth == width && keptHeight == height &&
        kept.size() == size_t(width) * size_t(height) * 4) {
        r = clamped_to(damage, width, height);
    } else {
        kept.resize(size_t(width) * size_t(height) * 4);
    }
    const size_t row = size_t(width) * 4;
    // Destination rows are packed at width x 4 bytes, while source rows are pitch bytes apart; an
    // empty rectangle copies nothing.
    for (int y = r.y; y < r.y + r.height; ++y)
        std::memcpy(kept.data() + size_t(y) * row + size_t(r.x) * 4,
                    pixels + size_t(y) * size_t(pitch) + size_t(r.x) * 4, size_t(r.width) * 4);
    return r;
}

void HeadlessPresenter::present(const unsigned char* pixels, int width, int height, int pitch,
                                PixelRect damage) {
    std::lock_guard lock(mutex_);
    // Must run before width_ and height_ are updated, because copy_damage compares the old size
    // with the new one to choose between a partial and a full copy.
    damage_ = copy_damage(frame_, width_, height_, pixels, width, height, pitch, damage);
    width_ = width;
    height_ = height;
    ++count_;
}

PixelRect HeadlessPresenter::lastDamage() const {
    std::lock_guard lock(mutex_);
    return damage_;
}

std::vector<unsigned char> HeadlessPresenter::lastFrame(int* width, int* height) const {
    std::lock_guard lock(mutex_);
    if (width)
        *width = width_;
    if (height)
        *height = height_;
    return frame_;
}

int HeadlessPresenter::framesPresented() const {
    std::lock_guard lock(mutex_);
    return count_;
}

Drawable::Drawable(std::shared_ptr<DrawablePool> pool, int slot, std::shared_ptr<Texture> texture,
                   std::shared_ptr<Presenter> presenter)
    : pool_(std::move(pool)), slot_(slot), texture_(std::move(texture)),
      presenter_(std::move(presenter)), damage_{0, 0, int(texture_->width()),
                                                int(texture_->height())} {}

Drawable::~Drawable() {
    {
        std::lock_guard lock(pool_->mutex);
        pool_->busy[slot_] = false;
    }
    // Notified after the lock is released, so the thread woken in nextDrawable does not block
    // again on the mutex.
    pool_->released.notify_all();
}

void Drawable::present() {
    texture_->waitUntilUnused();
    presentFromQueue();
}

void Drawable::presentFromQueue() {
    // The exchange lets only the first call of present or presentFromQueue reach the presenter,
    // even across threads; without a presenter the drawable is still marked presented.
    if (presented_.exchange(true) || !presenter_)
        return;
    presenter_->present(texture_->pixels(), int(texture_->width()), int(texture_->height()),
                        int(texture_->bytesPerRow()), damage_);
}

MetalLayer::MetalLayer() : pool_(std::make_shared<DrawablePool>()) {}

std::shared_ptr<Drawable> MetalLayer::nextDrawable() {
    if (withheld_ || !device_ || drawableSize.width == 0 || drawableSize.height == 0)
        return nullptr;
    std::unique_lock lock(pool_->mutex);
    int slot = -1;
    const auto free_slot = [&] {
        for (int i = 0; i < kDrawableCount; ++i)
            if (!pool_->busy[i])
                return slot = i, true;
        return false;
    };
    if (!pool_->released.wait_for(lock, std::chrono::seconds(1), free_slot))
        return nullptr;
    std::shared_ptr<Texture>& texture = pool_->textures[slot];
    // A slot keeps its texture across frames and gets a new one only when it has none or the
    // drawable size changed; a failed allocation returns null and leaves the slot free.
    if (!texture || texture->width() != drawableSize.width ||
        texture->height() != drawableSize.height) {
        TextureDescriptor d = TextureDescriptor::texture2D(
            PixelFormatBGRA8Unorm, drawableSize.width, drawableSize.height, false);
        d.usage = TextureUsageRenderTarget | TextureUsageShaderRead;
        texture = device_->newTexture(d);
        if (!texture)
            return nullptr;
    } else if (clearsDrawables) {
        std::memset(texture->pixels(), 0, texture->bytesPerRow() * texture->height());
    }
    // Marked busy only once a texture is ready, so every early return above leaves the pool as it
    // was.
    pool_->busy[slot] = true;
    return std::make_shared<Drawable>(pool_, slot, texture, presenter_);
}

} // namespace mtl
