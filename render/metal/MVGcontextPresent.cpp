// Presenting a finished image by copying only what changed into a drawable.
#include "render/metal/MVGcontext.h"

// Copies the damaged part of an image into the layer's next drawable and presents it. The image
// must match the drawable size and be RGBA8 or BGRA8; with no drawable the frame is skipped but
// still reported as handled.
bool MVGcontext::presentImage(int image, mtl::PixelRect damage) {
    const auto slot = findTexture(image);
    if (!slot || !slot->tex || !metalLayer)
        return false;
    const std::shared_ptr<mtl::Texture>& source = slot->tex;
    const mtl::Size size = metalLayer->drawableSize;
    if (source->width() != size.width || source->height() != size.height ||
        (source->pixelFormat() != mtl::PixelFormatRGBA8Unorm &&
         source->pixelFormat() != mtl::PixelFormatBGRA8Unorm))
        return false;
    const std::shared_ptr<mtl::Drawable> drawable = metalLayer->nextDrawable();
    if (!drawable)
        return true;
    // Damage is clamped to the drawable; an empty result skips the blit, yet the drawable is still
    // presented with that damage.
    const mtl::PixelRect area = mtl::clamped_to(damage, int(size.width), int(size.height));
    auto commandBuffer = commandQueue->commandBuffer();
    if (area.width > 0 && area.height > 0) {
        auto blit = commandBuffer->blitCommandEncoder();
        blit->copyFromTexture(source,
                              mtl::Region::make2D(size_t(area.x), size_t(area.y),
                                                  size_t(area.width), size_t(area.height)),
                              drawable->texture(), {size_t(area.x), size_t(area.y), 0});
        blit->endEncoding();
    }
    drawable->setDamage(area);
    if (!metalLayer->presentsWithTransaction)
        commandBuffer->presentDrawable(drawable);
    commandBuffer->commit();
    // As in commitFrame, a transaction presents directly once the buffer is scheduled.
    if (metalLayer->presentsWithTransaction) {
        commandBuffer->waitUntilScheduled();
        drawable->present();
    }
    return true;
}
