/*
 * Decodes JPEG data into a DecodedPicture and encodes RGB rows into a ByteSink by driving libjpeg
 * through callbacks. DecodeJpeg and EncodeJpeg each set up a JpegContext and a zeroed libjpeg
 * struct, install the error handlers, let RunJpegRead or RunJpegWrite do the work, then destroy
 * the struct whether or not it succeeded. The callbacks find that context through client_data,
 * pulling input chunks from its ByteSource or pushing full chunks to its ByteSink. A library error
 * jumps back to the setjmp in the Run function, which answers false. The EXIF parser at the end
 * needs only the marker's bytes.
 */
#include "Vexo/display/jpegfile.h"

#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr size_t kOutputChunk = 4096;
// A progressive file may hold any number of scans; a real picture needs a
// handful, so a flood of them is refused rather than decoded for minutes.
constexpr int kMaxScans = 1000;

// libjpeg's default error exit ends the process. Ours long-jumps back to
// the setjmp of the call instead, so the functions between hold nothing
// that needs destroying; all their state lives here, owned by the caller.
struct JpegContext {
    jpeg_error_mgr error {};
    jpeg_progress_mgr progress {};
    jpeg_source_mgr source {};
    jpeg_destination_mgr destination {};
    jmp_buf jump;
    ByteSource* input = nullptr;
    // Tells an empty source, which is an error, from one that ends early, which is only a warning.
    bool anyInput = false;
    JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    ByteSink* output = nullptr;
    std::vector<JOCTET> chunk;
    std::vector<JSAMPROW> rows;
    std::vector<JSAMPLE> rgbRow;
    std::vector<JSAMPLE> cmykRow;
    // The 8 extra bytes leave room for the "JPEG: " prefix in front of a libjpeg message of full
    // length.
    char message[JMSG_LENGTH_MAX + 8] = {};
};

JpegContext* ContextOf(j_common_ptr info)
{
    return static_cast<JpegContext*>(info->client_data);
}

// Must not return, because libjpeg does not expect to go on after error_exit. The text sits in a
// plain array since the jump runs no destructors.
void OnJpegError(j_common_ptr info)
{
    JpegContext* context = ContextOf(info);
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    std::snprintf(context->message, sizeof context->message, "JPEG: %s", text);
    std::longjmp(context->jump, 1);
}

// The library writes no log: warnings are dropped.
void OnJpegMessage(j_common_ptr)
{
}

// libjpeg calls this while it works through the scans, so scan 1001 stops the decode from inside
// jpeg_start_decompress instead of after all the scans are read.
void OnJpegProgress(j_common_ptr info)
{
    if (!info->is_decompressor)
        return;
    auto* decompressor = reinterpret_cast<j_decompress_ptr>(info);
    if (decompressor->input_scan_number <= kMaxScans)
        return;
    JpegContext* context = ContextOf(info);
    std::snprintf(context->message, sizeof context->message, "JPEG: too many scans.");
    std::longjmp(context->jump, 1);
}

// Nothing to prepare: the source manager starts zeroed, so bytes_in_buffer is 0 and libjpeg's
// first read goes to FillInput.
void InitSource(j_decompress_ptr)
{
}

// Lends libjpeg the source's next chunk without copying it. It never returns FALSE, which would
// mean "suspend". Once the input has run out, each call supplies a two-byte end-of-image marker,
// so the decoder finds an end instead of waiting for data.
boolean FillInput(j_decompress_ptr info)
{
    JpegContext* context = ContextOf(reinterpret_cast<j_common_ptr>(info));
    const uint8_t* data = nullptr;
    size_t n = context->input->NextChunk(data);
    if (n > 0) {
        context->anyInput = true;
        info->src->next_input_byte = data;
        info->src->bytes_in_buffer = n;
        return TRUE;
    }
    if (!context->anyInput)
        ERREXIT(info, JERR_INPUT_EMPTY);
    // A file that ends early decodes as far as it goes.
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = context->endOfImage;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

// Skips across chunk borders: with 10 bytes buffered and a count of 25, the first 10 are dropped,
// a new chunk is fetched and 15 remain to skip. The loop ends even past the end of the input,
// because FillInput then supplies two bytes each time.
void SkipInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (size_t(count) > source->bytes_in_buffer) {
        count -= long(source->bytes_in_buffer);
        FillInput(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr)
{
}

void InitDestination(j_compress_ptr info)
{
    JpegContext* context = ContextOf(reinterpret_cast<j_common_ptr>(info));
    context->chunk.resize(kOutputChunk);
    info->dest->next_output_byte = context->chunk.data();
    info->dest->free_in_buffer = context->chunk.size();
}

// The whole chunk is written and free_in_buffer is ignored, as libjpeg calls this only when the
// buffer counts as full, and the field need not be up to date then.
boolean EmptyOutput(j_compress_ptr info)
{
    JpegContext* context = ContextOf(reinterpret_cast<j_common_ptr>(info));
    context->output->Append(context->chunk.data(), context->chunk.size());
    info->dest->next_output_byte = context->chunk.data();
    info->dest->free_in_buffer = context->chunk.size();
    return TRUE;
}

// Writes the last, partly filled chunk: with 1000 of 4096 bytes still free, 3096 are appended. It
// runs from jpeg_finish_compress, so a failed encode never gets here.
void TermDestination(j_compress_ptr info)
{
    JpegContext* context = ContextOf(reinterpret_cast<j_common_ptr>(info));
    context->output->Append(context->chunk.data(), context->chunk.size() - info->dest->free_in_buffer);
}

// Has to run before jpeg_create_decompress or jpeg_create_compress, since creating the struct can
// itself fail and report through err.
void InstallErrorHandling(JpegContext& context, j_common_ptr info)
{
    info->err = jpeg_std_error(&context.error);
    context.error.error_exit = OnJpegError;
    context.error.output_message = OnJpegMessage;
    info->client_data = &context;
}

// Adobe's writers (and most others, who follow them) store CMYK inverted:
// 255 is no ink. Without their marker the samples are plain ink amounts.
bool ReadCmykRows(jpeg_decompress_struct& info, JpegContext& context, DecodedPicture& picture, bool flip)
{
    const bool inverted = info.saw_Adobe_marker;
    context.cmykRow.resize(size_t(picture.width) * 4);
    JSAMPROW row = context.cmykRow.data();
    while (info.output_scanline < info.output_height) {
        const int line = int(info.output_scanline);
        // FillInput never suspends, so 0 rows is not expected; the check keeps the loop from
        // spinning if it happens.
        if (jpeg_read_scanlines(&info, &row, 1) == 0)
            return picture.Fail("JPEG: decoding stopped.");
        uint8_t* out = picture.TopRow(line, flip);
        const JSAMPLE* in = row;
        for (int x = 0; x < picture.width; ++x, in += 4, out += 3) {
            // k and ink hold the light left over, 255 meaning no ink, whichever way the file
            // stores it. Each colour is their product scaled back to 0-255 and rounded: 128 with k
            // 200 gives (25600 + 127) / 255 = 100.
            const int k = inverted ? in[3] : 255 - in[3];
            for (int c = 0; c < 3; ++c) {
                const int ink = inverted ? in[c] : 255 - in[c];
                out[c] = uint8_t((ink * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool RunJpegRead(jpeg_decompress_struct& info, JpegContext& context, DecodedPicture& picture,
                 bool headerOnly, bool flip)
{
    // Library errors land here a second time, with the jump's value 1. The setjmp has to stay in
    // this function, whose frame is live during every libjpeg call below; info and context belong
    // to the caller and so outlive the jump.
    if (setjmp(context.jump))
        return false;
    jpeg_create_decompress(&info);
    info.client_data = &context;
    context.progress.progress_monitor = OnJpegProgress;
    info.progress = &context.progress;
    context.source.init_source = InitSource;
    context.source.fill_input_buffer = FillInput;
    context.source.skip_input_data = SkipInput;
    context.source.resync_to_restart = jpeg_resync_to_restart;
    context.source.term_source = TermSource;
    info.src = &context.source;

    // Must come before jpeg_read_header, which otherwise discards the APP1 markers that
    // JpegExifOrientation looks through. The limit 0xFFFF is above the longest marker, so none is
    // cut short.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    picture.orientation = JpegExifOrientation(&info);
    // libjpeg converts CMYK to nothing but CMYK; it becomes RGB here.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (!picture.SetSize(int(info.image_width), int(info.image_height), 3))
        return picture.Fail("JPEG: invalid image size.");
    if (headerOnly)
        return true;

    jpeg_start_decompress(&info);
    // The rows are allocated for the header's size at 3 bytes a pixel, and cmykRow for 4, so any
    // other output shape would write past them.
    if (int(info.output_width) != picture.width || int(info.output_height) != picture.height
        || info.output_components != (cmyk ? 4 : 3))
        return picture.Fail("JPEG: unsupported pixel format.");
    picture.AllocatePixels();
    if (cmyk)
        return ReadCmykRows(info, context, picture, flip);
    context.rows.resize(size_t(picture.height));
    for (int k = 0; k < picture.height; ++k)
        context.rows[size_t(k)] = picture.TopRow(k, flip);
    // libjpeg may deliver fewer rows than asked for, so each turn continues from output_scanline.
    // The flip is already in the row pointers.
    while (info.output_scanline < info.output_height) {
        JDIMENSION line = info.output_scanline;
        if (jpeg_read_scanlines(&info, &context.rows[line], info.output_height - line) == 0)
            return picture.Fail("JPEG: decoding stopped.");
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool RunJpegWrite(jpeg_compress_struct& info, JpegContext& context, int width, int height,
                  int channels, size_t stride, const uint8_t* pixels, int quality, bool flip)
{
    if (setjmp(context.jump))
        return false;
    jpeg_create_compress(&info);
    info.client_data = &context;
    context.destination.init_destination = InitDestination;
    context.destination.empty_output_buffer = EmptyOutput;
    context.destination.term_destination = TermDestination;
    info.dest = &context.destination;

    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so that is set first; jpeg_set_quality then
    // replaces the default tables and so comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    if (channels != 3)
        context.rgbRow.resize(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        size_t s = info.next_scanline;
        // With flip and a height of 4, scanline 0 is taken from buffer row 3 and scanline 3 from
        // row 0.
        size_t bufferRow = flip ? size_t(height) - 1 - s : s;
        const uint8_t* row = pixels + bufferRow * stride;
        // libjpeg's parameter is not const, but it only reads the row.
        JSAMPROW line = const_cast<JSAMPROW>(row);
        if (channels != 3) {
            for (size_t x = 0; x < size_t(width); ++x)
                std::memcpy(&context.rgbRow[x * 3], row + x * 4, 3);
            line = context.rgbRow.data();
        }
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

// Builds the value from its most significant byte down: 01 12 in big-endian order and 12 01 in
// little-endian order both give 0x0112. At most 4 bytes fit.
uint32_t ReadValue(const uint8_t* p, int bytes, bool littleEndian)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        int at = littleEndian ? bytes - 1 - i : i;
        value = (value << 8) | p[at];
    }
    return value;
}

} // namespace

bool DecodeJpeg(ByteSource& source, DecodedPicture& picture, bool headerOnly, bool flip)
{
    JpegContext context;
    context.input = &source;
    jpeg_decompress_struct info {};
    InstallErrorHandling(context, reinterpret_cast<j_common_ptr>(&info));
    bool ok = RunJpegRead(info, context, picture, headerOnly, flip);
    // Also right after a failed create or a header-only read: it frees whatever libjpeg had
    // allocated, and does nothing when the struct is still zeroed.
    jpeg_destroy_decompress(&info);
    // A message already in the picture is kept; libjpeg's text only fills an empty one.
    if (!ok && picture.error.empty())
        picture.error = context.message;
    return ok;
}

bool DecodeJpegBottomFirst(ByteSource& source, DecodedPicture& picture, bool headerOnly)
{
    return DecodeJpeg(source, picture, headerOnly, true);
}

bool ReadJpegFile(const std::string& path, DecodedPicture& picture, bool headerOnly, bool flip)
{
    return DecodePictureFile(path, picture, headerOnly, flip, DecodeJpeg);
}

bool EncodeJpeg(int width, int height, int channels, size_t stride, const uint8_t* pixels, int quality,
                bool flip, ByteSink& out)
{
    if (channels != 3 && channels != 4)
        return false;
    // A row must hold all its pixels: 100 pixels of 4 channels need a stride of at least 400.
    // Larger strides are fine, the padding is skipped.
    if (!pixels || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION
        || stride < size_t(width) * size_t(channels))
        return false;
    JpegContext context;
    context.output = &out;
    jpeg_compress_struct info {};
    InstallErrorHandling(context, reinterpret_cast<j_common_ptr>(&info));
    size_t before = out.Size();
    bool ok = RunJpegWrite(info, context, width, height, channels, stride, pixels, quality, flip);
    jpeg_destroy_compress(&info);
    // Full chunks may have been appended before the error, so the sink is cut back to its earlier
    // length and what it held before stays intact.
    if (!ok)
        out.Truncate(before);
    return ok;
}

bool WriteJpegFile(const std::string& path, int width, int height, int channels, size_t stride,
                   const uint8_t* pixels, int quality, bool flip)
{
    ByteSink sink;
    // The file is written only after the whole picture has been encoded, so an encoding error
    // leaves the path untouched.
    return EncodeJpeg(width, height, channels, stride, pixels, quality, flip, sink) && sink.SaveToFile(path);
}

int JpegExifOrientation(jpeg_decompress_struct* decompressor)
{
    if (!decompressor)
        return 0;
    const jpeg_marker_struct* exif = nullptr;
    for (jpeg_saved_marker_ptr m = decompressor->marker_list; m; m = m->next) {
        // The loop has no break, so a later Exif marker replaces an earlier one. The length test
        // keeps memcmp inside the marker's data.
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            exif = m;
    }
    return exif ? ExifOrientation(exif->data, exif->data_length) : 0;
}

int ExifOrientation(const uint8_t* data, size_t size)
{
    // 32 bytes is the smallest useful block: 6 for "Exif", 8 for the TIFF header, 2 for the entry
    // count, 12 for one entry and 4 for the next directory's offset.
    if (!data || size < 32 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 0;
    size_t header = 0;
    bool littleEndian = false;
    // The TIFF header normally starts at 6, right after "Exif" and its two zeros, but some slack
    // on either side is accepted. A header of 0 after the loop means none was found.
    for (size_t at = 1; at <= 15 && at + 4 <= size; ++at) {
        if (std::memcmp(data + at, "II\x2A\0", 4) == 0) {
            header = at;
            littleEndian = true;
            break;
        }
        if (std::memcmp(data + at, "MM\0\x2A", 4) == 0) {
            header = at;
            break;
        }
    }
    if (header == 0 || header + 8 > size)
        return 0;
    // Offsets count from the TIFF header: header 6 and offset 8 put the directory at 14. The sum
    // is in 64 bits so that an offset near 4 GB cannot wrap and pass the range check.
    uint64_t directory = uint64_t(header) + ReadValue(data + header + 4, 4, littleEndian);
    if (directory + 2 > size)
        return 0;
    uint32_t count = ReadValue(data + directory, 2, littleEndian);
    // Checks the whole directory at once, so the entry reads in the loop need no checks of their
    // own. A directory at 14 with one entry ends at 28.
    if (directory + 2 + uint64_t(count) * 12 > size)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + directory + 2 + size_t(i) * 12;
        if (ReadValue(entry, 2, littleEndian) != 0x0112)
            continue;
        // The orientation has to be a single 16-bit value (TIFF type 3, count 1); anything else
        // counts as malformed.
        if (ReadValue(entry + 2, 2, littleEndian) != 3 || ReadValue(entry + 4, 4, littleEndian) != 1)
            return 0;
        // A short sits in the first two bytes of the four-byte value field in either byte order,
        // so reading all four would turn a big-endian 6 into 0x00060000.
        uint32_t value = ReadValue(entry + 8, 2, littleEndian);
        return value < 9 ? int(value) : 0;
    }
    return 0;
}
