// Format detection by content (the probes of the format table in order) and
// dispatch of the public info and read operations to the detected format.
#include "imagelib/img_internal.h"

namespace {

// The entry of a format code (its low byte), or null for no format.
const img_format_entry *img_entry(int code)
{
    for (int i = 0; i < IMG_FORMAT_COUNT; i++)
        if (img_formats[i].code == (code & 0xff))
            return &img_formats[i];
    return nullptr;
}

// Detection for the public operations: the detected format's entry.
int img_detect(const char *path, const img_format_entry **entry)
{
    int code = 0;
    int result = img_format(path, &code);
    if (result != IMG_OK)
        return result;
    *entry = img_entry(code);
    return *entry ? IMG_OK : IMG_ERR_FORMAT;
}

// A stated size is never negative: IMG_ANY_SIZE must not reach the readers
// through a sized call, or the size check would be skipped.
int img_detect_sized(const char *path, int width, int height, const img_format_entry **entry)
{
    int result = img_detect(path, entry);
    if (result != IMG_OK)
        return result;
    if (width < 0 || height < 0)
        return IMG_ERR_KIND;
    return IMG_OK;
}

}  // namespace

int img_format(const char *path, int *code)
{
    if (!code)
        return IMG_ERR_FORMAT;
    for (int i = 0; i < IMG_FORMAT_COUNT; i++) {
        int compressed = 0;
        int result = img_formats[i].probe(path, &compressed);
        if (result == IMG_PROBE_MATCH) {
            *code = img_formats[i].code | (compressed ? IMG_COMPRESSED : 0);
            return IMG_OK;
        }
        if (result != 0)
            return result;
    }
    return IMG_ERR_FORMAT;
}

int img_info(const char *path, int *width, int *height, int *kind, int *colours)
{
    const img_format_entry *entry = nullptr;
    int result = img_detect(path, &entry);
    if (result != IMG_OK)
        return result;
    return entry->info(path, width, height, kind, colours);
}

int img_read_rgb(const char *path, int width, int height,
                 uint8_t *red, uint8_t *green, uint8_t *blue)
{
    const img_format_entry *entry = nullptr;
    int result = img_detect_sized(path, width, height, &entry);
    if (result != IMG_OK)
        return result;
    return entry->read_rgb(path, width, height, red, green, blue);
}

int img_read_indexed(const char *path, int width, int height,
                     uint8_t *index, uint32_t *palette)
{
    const img_format_entry *entry = nullptr;
    int result = img_detect_sized(path, width, height, &entry);
    if (result != IMG_OK)
        return result;
    return entry->read_indexed(path, width, height, index, palette);
}

int img_read_rgb(const char *path, uint8_t *red, uint8_t *green, uint8_t *blue)
{
    const img_format_entry *entry = nullptr;
    int result = img_detect(path, &entry);
    if (result != IMG_OK)
        return result;
    return entry->read_rgb(path, IMG_ANY_SIZE, IMG_ANY_SIZE, red, green, blue);
}

int img_read_indexed(const char *path, uint8_t *index, uint32_t *palette)
{
    const img_format_entry *entry = nullptr;
    int result = img_detect(path, &entry);
    if (result != IMG_OK)
        return result;
    return entry->read_indexed(path, IMG_ANY_SIZE, IMG_ANY_SIZE, index, palette);
}
