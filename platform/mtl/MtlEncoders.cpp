/*
 * Records render and blit commands as steps on a pass and carries them out on the CPU when the
 * pass runs them later. Each encoder call appends a closure to pass_->steps. Render closures edit
 * a PassContext's state and buffer slots, and only a draw step turns the slots into byte views and
 * calls rasterise. Closures hold buffers and textures by shared_ptr, and textures are also
 * appended to pass_->textures. Sizes, bounds and formats are checked when a step runs, not when it
 * is recorded.
 */
#include "platform/mtl/MtlEncoders.h"

#include "platform/mtl/MtlDevice.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mtl {

namespace {

// A null buffer or an offset past the end gives an empty view. An offset equal to the length gives
// a view of zero bytes at the end.
BufferView view_of(const Buffer* buffer, size_t offset) {
    if (!buffer || offset > buffer->length())
        return {};
    return {static_cast<const unsigned char*>(buffer->contents()) + offset,
            buffer->length() - offset};
}

bool four_byte_colour(PixelFormat format) {
    return format == PixelFormatRGBA8Unorm || format == PixelFormatBGRA8Unorm;
}

// RGBA to BGRA or back: the bytes of each pixel with the first and third swapped.
// Whole little-endian pixels through memcpy and masks, so the loop
// vectorises. The two rows lie in different textures: their formats differ.
static_assert(std::endian::native == std::endian::little, "swap_red_blue shifts bytes");
// Worked example: bytes 11 22 33 44 load as p = 0x44332211. The masks keep 0x44002200 and add 0x33
// and 0x110000, giving 0x44112233, which stores as 33 22 11 44.
void swap_red_blue(unsigned char* __restrict out, const unsigned char* __restrict in,
                   size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t p;
        std::memcpy(&p, in + i * 4, 4);
        p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        std::memcpy(out + i * 4, &p, 4);
    }
}

// Slots run from 0 to kMaxBuffers - 1. The buffer setters silently ignore any other index.
bool valid_slot(int index) {
    return index >= 0 && index < kMaxBuffers;
}

} // namespace

void RenderCommandEncoder::record(std::function<void(PassContext&)> step) {
    // Recording after endEncoding ends the process rather than appending to a pass that may
    // already be running.
    if (ended_) {
        std::fprintf(stderr, "mtl: a render encoder was used after endEncoding\n");
        std::abort();
    }
    pass_->steps.push_back(std::move(step));
}

void RenderCommandEncoder::setRenderPipelineState(std::shared_ptr<RenderPipelineState> state) {
    // Only the raw pointer reaches the state. The captured shared_ptr keeps the object alive for
    // as long as the step exists.
    record([state](PassContext& c) { c.state.pipeline = state.get(); });
}

void RenderCommandEncoder::setDepthStencilState(std::shared_ptr<DepthStencilState> state) {
    record([state](PassContext& c) { c.state.depthStencil = state.get(); });
}

void RenderCommandEncoder::setStencilReferenceValue(uint32_t value) {
    record([value](PassContext& c) { c.state.stencilReference = value; });
}

void RenderCommandEncoder::setCullMode(CullMode mode) {
    record([mode](PassContext& c) { c.state.cullMode = mode; });
}

void RenderCommandEncoder::setFrontFacingWinding(Winding winding) {
    record([winding](PassContext& c) { c.state.frontFacingWinding = winding; });
}

void RenderCommandEncoder::setViewport(const Viewport& viewport) {
    record([viewport](PassContext& c) { c.state.viewport = viewport; });
}

void RenderCommandEncoder::setScissorRect(const ScissorRect& rect) {
    record([rect](PassContext& c) {
        c.state.hasScissor = true;
        c.state.scissor = rect;
    });
}

void RenderCommandEncoder::setVertexBuffer(std::shared_ptr<Buffer> buffer, size_t offset,
                                           int index) {
    if (valid_slot(index))
        record([buffer, offset, index](PassContext& c) {
            c.vertexSlots[index] = {buffer.get(), offset};
        });
}

// Changes only the offset, so the buffer bound by an earlier setVertexBuffer stays. If no buffer
// was bound, the slot's buffer stays null and the draw sees an empty view.
void RenderCommandEncoder::setVertexBufferOffset(size_t offset, int index) {
    if (valid_slot(index))
        record([offset, index](PassContext& c) { c.vertexSlots[index].offset = offset; });
}

void RenderCommandEncoder::setFragmentBuffer(std::shared_ptr<Buffer> buffer, size_t offset,
                                             int index) {
    if (valid_slot(index))
        record([buffer, offset, index](PassContext& c) {
            c.fragmentSlots[index] = {buffer.get(), offset};
        });
}

void RenderCommandEncoder::setFragmentBufferOffset(size_t offset, int index) {
    if (valid_slot(index))
        record([offset, index](PassContext& c) { c.fragmentSlots[index].offset = offset; });
}

void RenderCommandEncoder::setFragmentTexture(std::shared_ptr<Texture> texture, int index) {
    // Only texture slot 0 exists. A null texture still records a step, which clears texture0.
    if (index != 0)
        return;
    if (texture)
        pass_->textures.push_back(texture);
    record([texture](PassContext& c) { c.state.fragment.texture0 = texture.get(); });
}

void RenderCommandEncoder::setFragmentSamplerState(std::shared_ptr<SamplerState> sampler,
                                                   int index) {
    if (index == 0)
        record([sampler](PassContext& c) { c.state.fragment.sampler0 = sampler.get(); });
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType type, size_t vertexStart,
                                          size_t vertexCount) {
    draw(type, vertexStart, vertexCount, nullptr, 0);
}

void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, size_t indexCount,
                                                 IndexType indexType,
                                                 std::shared_ptr<Buffer> indexBuffer,
                                                 size_t indexBufferOffset) {
    // Only 32-bit indices at an offset that is a multiple of 4 are drawn. Anything else records a
    // step that only counts a skipped draw.
    if (indexType != IndexTypeUInt32 || !indexBuffer || indexBufferOffset % 4 != 0) {
        record([](PassContext& c) {
            // Skipped draws are counted only when firstBand is set. Visited and whole-span pixels
            // in draw are counted every time a step runs.
            if (c.firstBand)
                c.device.countSkippedDraw();
        });
        return;
    }
    // Indexed draws always start at 0, and indexCount becomes the count.
    draw(type, 0, indexCount, std::move(indexBuffer), indexBufferOffset);
}

void RenderCommandEncoder::draw(PrimitiveType type, size_t start, size_t count,
                                std::shared_ptr<Buffer> indices, size_t indexOffset) {
    record([type, start, count, indices, indexOffset](PassContext& c) {
        // Slots are turned into views at draw time, so the last set buffer and offset before this
        // draw are the ones used, whatever order they were set in.
        for (int i = 0; i < kMaxBuffers; ++i) {
            c.state.vertexBuffers[i] = view_of(c.vertexSlots[i].buffer, c.vertexSlots[i].offset);
            c.state.fragment.buffers[i] =
                view_of(c.fragmentSlots[i].buffer, c.fragmentSlots[i].offset);
        }
        // The index view lives on this step's stack, and range points to it only during the
        // rasterise call.
        const BufferView indexView = view_of(indices.get(), indexOffset);
        const DrawRange range{type, start, count, indices ? &indexView : nullptr};
        RasterCounts counts;
        if (!rasterise(c.target, c.state, range, c.device.rasterPath(), &counts) && c.firstBand)
            c.device.countSkippedDraw();
        c.device.countVisitedPixels(counts.visited);
        c.device.countWholeSpanPixels(counts.whole);
    });
}

void BlitCommandEncoder::copyFromBuffer(std::shared_ptr<Buffer> source, size_t sourceOffset,
                                        size_t bytesPerRow, std::shared_ptr<Texture> destination,
                                        const Region& region) {
    if (!source || !destination)
        return;
    pass_->textures.push_back(destination);
    pass_->steps.push_back([=](PassContext&) {
        // The last row needs only rowBytes, not a whole bytesPerRow. Worked example: height 3,
        // bytesPerRow 256, width 10 at 4 bytes gives rowBytes 40 and need = sourceOffset + 2·256 +
        // 40 = sourceOffset + 552. Height 0 needs only sourceOffset and copies nothing.
        const size_t rowBytes = region.size.width * bytes_per_pixel(destination->pixelFormat());
        const size_t need =
            sourceOffset +
            (region.size.height ? (region.size.height - 1) * bytesPerRow + rowBytes : 0);
        // A source pitch narrower than a row, a region outside the texture or a source too short
        // makes the step do nothing.
        if (!destination->contains(region) || bytesPerRow < rowBytes || need > source->length())
            return;
        const auto* src = static_cast<const unsigned char*>(source->contents()) + sourceOffset;
        const size_t pitch = destination->bytesPerRow();
        const size_t x = region.origin.x * bytes_per_pixel(destination->pixelFormat());
        for (size_t row = 0; row < region.size.height; ++row)
            std::memcpy(destination->pixels() + (region.origin.y + row) * pitch + x,
                        src + row * bytesPerRow, rowBytes);
    });
}

void BlitCommandEncoder::copyFromTexture(std::shared_ptr<Texture> source, const Region& region,
                                         std::shared_ptr<Texture> destination,
                                         const Origin& destinationOrigin) {
    if (!source || !destination)
        return;
    pass_->textures.push_back(source);
    pass_->textures.push_back(destination);
    pass_->steps.push_back([=](PassContext&) {
        // The destination takes the source region's size at the new origin.
        const Region target{destinationOrigin, region.size};
        const PixelFormat from = source->pixelFormat(), to = destination->pixelFormat();
        const bool swap = from != to;
        // Differing formats are copied only between RGBA8 and BGRA8, by swapping red and blue. Any
        // other mismatch, or a region out of either texture, skips the copy.
        if ((swap && !(four_byte_colour(from) && four_byte_colour(to))) ||
            !source->contains(region) || !destination->contains(target))
            return;
        // The source's pixel size serves both textures. Formats are either equal or both four
        // bytes here.
        const size_t size = bytes_per_pixel(from);
        for (size_t row = 0; row < region.size.height; ++row) {
            unsigned char* out = destination->pixels() +
                                 (target.origin.y + row) * destination->bytesPerRow() +
                                 target.origin.x * size;
            const unsigned char* in = source->pixels() +
                                      (region.origin.y + row) * source->bytesPerRow() +
                                      region.origin.x * size;
            if (swap)
                swap_red_blue(out, in, region.size.width);
            else
                std::memcpy(out, in, region.size.width * size);
        }
    });
}

// Only records the texture in the pass. No step is added.
void BlitCommandEncoder::synchronizeResource(std::shared_ptr<Texture> texture) {
    if (texture)
        pass_->textures.push_back(std::move(texture));
}

// As with synchronizeResource, only the texture is recorded. No mip levels are made here.
void BlitCommandEncoder::generateMipmaps(std::shared_ptr<Texture> texture) {
    if (texture)
        pass_->textures.push_back(std::move(texture));
}

} // namespace mtl
