/*
 * Ends a frame's recording and submits it. renderViewport sizes the viewport and takes a free
 * buffer set under the semaphore, and draws are recorded into that set. renderFlush then picks the
 * target (a bound offscreen of this renderer or the layer's next drawable), sizes the stencil and
 * hands over to commitFrame. A dropped frame gives the set back and releases the semaphore through
 * renderCancel; a submitted one does so in the command buffer's completed handler. Pipeline states
 * are cached and rebuilt only when the blend or pixel format changes.
 */
#include "render/metal/MVGcontext.h"

#include "render/metal/VGMetal.h"

#include <cmath>
#include <cstring>

// Device pixels are the view size times the ratio, truncated and floored at zero: 100.7 by 2 is
// 201.4, so 201, and a negative width gives 0. The view-size buffer gets the unscaled width and
// height.
void MVGcontext::renderViewport(float width, float height, float devicePixelRatio) {
    viewPortSize[0] = static_cast<unsigned>(std::max(0.0f, std::trunc(width * devicePixelRatio)));
    viewPortSize[1] = static_cast<unsigned>(std::max(0.0f, std::trunc(height * devicePixelRatio)));
    viewSize[0] = width;
    viewSize[1] = height;
    // Blocks until a buffer set is free; the matching release comes from renderCancel, the frame's
    // completed handler, or the early return below.
    semaphore->acquire();
    buffers.reset();
    for (const auto& set : cbuffers) {
        if (!set->isBusy) {
            set->isBusy = true;
            buffers = set;
            break;
        }
    }
    if (!buffers) // cannot happen while the semaphore counts free sets
        return semaphore->release();
    if (!buffers->viewSizeBuffer)
        buffers->viewSizeBuffer = metalLayer->device()->newBuffer(
            2 * sizeof(float), mtl::ResourceCPUCacheModeWriteCombined);
    if (buffers->viewSizeBuffer) {
        const float size[2] = {width, height};
        std::memcpy(buffers->viewSizeBuffer->contents(), size, sizeof(size));
    }
}

void MVGcontext::renderCancel() {
    if (!buffers) // no set was taken: nothing to hand back
        return;
    {
        std::lock_guard lock(buffers->flightMutex);
        buffers->image = 0;
        buffers->clearCounts();
    }
    buffers->isBusy = false;
    buffers.reset();
    semaphore->release();
}

// The stencil only grows: an 800x600 texture serves a 400x300 target but is remade at 1024x600
// when a wider target comes along.
void MVGcontext::updateStencilTextureToSize(unsigned width, unsigned height) {
    auto& stencil = buffers->stencilTexture;
    if (stencil && (stencil->width() < width || stencil->height() < height))
        stencil.reset();
    if (stencil)
        return;
    mtl::TextureDescriptor d =
        mtl::TextureDescriptor::texture2D(mtl::PixelFormatStencil8, width, height, false);
    d.usage = mtl::TextureUsageRenderTarget;
    d.storageMode = mtl::StorageModePrivate;
    stencil = metalLayer->device()->newTexture(d);
}

// Without a set from renderViewport there is nothing to flush; each failure after that goes
// through renderCancel so the set and semaphore are handed back.
void MVGcontext::renderFlush() {
    if (!buffers)
        return;
    if (viewPortSize[0] == 0 || viewPortSize[1] == 0 || !buffers->viewSizeBuffer)
        return renderCancel();
    MVGoffscreen* target = vgmtl_bound_offscreen();
    std::shared_ptr<mtl::Texture> color;
    int image = 0;
    unsigned size[2] = {viewPortSize[0], viewPortSize[1]};
    // A bound offscreen is drawn into only when its context's renderer is this one; otherwise the
    // frame goes to the layer's next drawable.
    if (target && vgmtl_renderer(target->context) == this) {
        const auto texture = findTexture(target->image);
        if (target->image == 0 || !texture || !texture->tex)
            return renderCancel();
        image = target->image;
        color = texture->tex;
        size[0] = static_cast<unsigned>(color->width());
        size[1] = static_cast<unsigned>(color->height());
    }
    if (size[0] == 0 || size[1] == 0)
        return renderCancel();
    updateStencilTextureToSize(size[0], size[1]);
    std::shared_ptr<mtl::Drawable> drawable;
    if (!color) {
        drawable = metalLayer->nextDrawable();
        if (!drawable)
            return renderCancel();
        color = drawable->texture();
    }
    commitFrame(color, drawable, image);
}

// Encodes every recorded call into one command buffer and commits it; the set passes from buffers
// to the completed handler, which frees it once the GPU is done.
void MVGcontext::commitFrame(const std::shared_ptr<mtl::Texture>& color,
                             const std::shared_ptr<mtl::Drawable>& drawable, int image) {
    auto commandBuffer = commandQueue->commandBuffer();
    commandBuffer->enqueue();
    std::shared_ptr<MVGbuffers> set = buffers;
    std::shared_ptr<MVGsemaphore> free = semaphore;
    // The lambda holds its own shared pointers, so the set and the semaphore stay alive until the
    // handler has run and released them.
    commandBuffer->addCompletedHandler([set, free](mtl::CommandBuffer&) {
        {
            std::lock_guard lock(set->flightMutex);
            set->commandBuffer.reset();
            set->image = 0;
            set->clearCounts();
        }
        set->isBusy = false;
        free->release();
    });
    {
        std::lock_guard lock(set->flightMutex);
        set->commandBuffer = commandBuffer;
        set->image = image;
    }
    if (renderCommandEncoderWithColorTexture(color)) {
        // A copy ends the render pass and starts another; if that encoder cannot be made,
        // renderEncoder stays null and the remaining calls are skipped.
        for (int i = 0; i < set->ncalls && renderEncoder; ++i) {
            if (set->calls[i].type == MVG_COPY)
                copy(set->calls[i], color);
            else
                encodeCall(set->calls[i], color->pixelFormat());
        }
        if (renderEncoder) {
            renderEncoder->endEncoding();
            renderEncoder.reset();
        }
    }
    if (drawable && !metalLayer->presentsWithTransaction)
        commandBuffer->presentDrawable(drawable);
    // While an offscreen is bound, a blit synchronizes the colour texture so later CPU reads see
    // what the GPU wrote.
    if (vgmtl_bound_offscreen()) {
        auto blit = commandBuffer->blitCommandEncoder();
        blit->synchronizeResource(color);
        blit->endEncoding();
    }
    // This must follow the loop, since copy and renderCommandEncoderWithColorTexture read buffers.
    buffers.reset(); // the set now belongs to the frame in flight
    commandBuffer->commit();
    if (drawable && metalLayer->presentsWithTransaction) {
        commandBuffer->waitUntilScheduled();
        drawable->present();
    }
}

// Starts a render pass on the colour texture and the set's stencil. clearBufferOnFlush is
// one-shot, so only a frame's first pass may clear, and a pass going on after a copy loads the
// colour the blit left.
bool MVGcontext::renderCommandEncoderWithColorTexture(const std::shared_ptr<mtl::Texture>& color,
                                                      bool continuing) {
    MVGbuffers& set = *buffers;
    mtl::RenderPassDescriptor pass;
    pass.colorAttachment0.clearColor = clearColor;
    pass.colorAttachment0.loadAction =
        clearBufferOnFlush ? mtl::LoadActionClear : mtl::LoadActionLoad;
    pass.colorAttachment0.storeAction = mtl::StoreActionStore;
    pass.colorAttachment0.texture = color;
    clearBufferOnFlush = false;
    // Every call leaves the stencil cleared, so a pass going on after a copy
    // takes it as the last one left it instead of clearing it again.
    pass.stencilAttachment.clearStencil = 0;
    pass.stencilAttachment.loadAction = continuing ? mtl::LoadActionLoad : mtl::LoadActionClear;
    pass.stencilAttachment.storeAction = mtl::StoreActionStore;
    pass.stencilAttachment.texture = set.stencilTexture;
    renderEncoder = set.commandBuffer->renderCommandEncoder(pass);
    if (!renderEncoder)
        return false;
    renderEncoder->setCullMode(mtl::CullModeBack);
    renderEncoder->setFrontFacingWinding(mtl::WindingCounterClockwise);
    renderEncoder->setStencilReferenceValue(0);
    renderEncoder->setViewport({0, 0, double(viewPortSize[0]), double(viewPortSize[1]), 0, 1});
    encodedClip = {0, 0, viewPortSize[0], viewPortSize[1]};
    renderEncoder->setVertexBuffer(set.vertBuffer, 0, 0);
    renderEncoder->setVertexBuffer(set.viewSizeBuffer, 0, 1);
    renderEncoder->setFragmentBuffer(set.uniformBuffer, 0, 0);
    return true;
}

// Both pipeline states are reused while the pixel format and blend stay the same; otherwise both
// are rebuilt from one descriptor.
bool MVGcontext::updateRenderPipelineStates(const MVGblend& blend, mtl::PixelFormat format) {
    if (pipelineState && stencilOnlyPipelineState && format == piplelinePixelFormat &&
        blend == *blendFunc)
        return true;
    mtl::RenderPipelineDescriptor d;
    d.colorAttachment0.pixelFormat = format;
    d.colorAttachment0.blendingEnabled = true;
    d.colorAttachment0.sourceRGBBlendFactor = blend.srcRGB;
    d.colorAttachment0.sourceAlphaBlendFactor = blend.srcAlpha;
    d.colorAttachment0.destinationRGBBlendFactor = blend.dstRGB;
    d.colorAttachment0.destinationAlphaBlendFactor = blend.dstAlpha;
    d.stencilAttachmentPixelFormat = mtl::PixelFormatStencil8;
    d.vertexFunction = vertexFunction;
    d.fragmentFunction = fragmentFunction;
    d.vertexDescriptor = vertexDescriptor;
    *blendFunc = blend;
    auto device = metalLayer->device();
    std::string error;
    // A failed build leaves a null state, so the early return above is not taken and the next call
    // tries again.
    pipelineState = device->newRenderPipelineState(d, error);
    checkError(error, "init pipeline state");
    // The stencil-only state has no fragment function and writes no colour, so it touches only the
    // stencil.
    d.fragmentFunction = nullptr;
    d.colorAttachment0.writeMask = mtl::ColorWriteMaskNone;
    error.clear();
    stencilOnlyPipelineState = device->newRenderPipelineState(d, error);
    checkError(error, "init pipeline stencil only state");
    piplelinePixelFormat = format;
    return pipelineState && stencilOnlyPipelineState;
}
