// Copies of whole images between a frame's draws: the render pass ends, a
// blit copies the pixels, and a new pass goes on over what is there.
#include "render/metal/MVGcontext.h"

bool MVGcontext::renderCopy(int image, const mtl::ScissorRect& area, const mtl::Origin& from) {
    if (!buffers)
        return false;
    const auto texture = findTexture(image);
    // A blit moves four-byte colours only (swapping their order if need be).
    if (!texture || !texture->tex || mtl::bytes_per_pixel(texture->tex->pixelFormat()) != 4 ||
        !texture->tex->contains(mtl::Region::make2D(from.x, from.y, area.width, area.height)) ||
        area.x + area.width > viewPortSize[0] || area.y + area.height > viewPortSize[1])
        return false;
    if (area.width == 0 || area.height == 0)
        return true;
    MVGcall* call = allocCall();
    if (!call)
        return false;
    call->type = MVG_COPY;
    call->image = image;
    call->clip = area;
    call->from = from;
    return true;
}

void MVGcontext::copy(const MVGcall& call, const std::shared_ptr<mtl::Texture>& color) {
    renderEncoder->endEncoding();
    renderEncoder.reset();
    const auto texture = findTexture(call.image);
    if (texture && texture->tex) {
        auto blit = buffers->commandBuffer->blitCommandEncoder();
        blit->copyFromTexture(
            texture->tex,
            mtl::Region::make2D(call.from.x, call.from.y, call.clip.width, call.clip.height), color,
            {call.clip.x, call.clip.y, 0});
        blit->endEncoding();
    }
    renderCommandEncoderWithColorTexture(color, true);
}
