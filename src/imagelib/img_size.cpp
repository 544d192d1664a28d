// Size checks every reader runs before it allocates or writes a plane: the
// overflow-checked plane size and the match against the caller's planes.
#include "imagelib/img_internal.h"

int img_plane_bytes(long width, long height, size_t *bytes)
{
    if (width <= 0 || height <= 0)
        return 0;
    unsigned long w = (unsigned long)width, h = (unsigned long)height;
    if (w > IMG_MAX_PLANE_BYTES || h > IMG_MAX_PLANE_BYTES / w)
        return 0;
    if (bytes)
        *bytes = size_t(w * h);
    return 1;
}

// Empty images (a side of 0 or less) pass: nothing of them is written. A
// stated size must match exactly, and no image larger than the library's
// plane limit is read at all, so no header can make a reader run that far.
int img_check_size(long width, long height, int want_width, int want_height)
{
    if (want_width != IMG_ANY_SIZE || want_height != IMG_ANY_SIZE) {
        if (width != want_width || height != want_height)
            return IMG_ERR_KIND;
    }
    if (width > 0 && height > 0 && !img_plane_bytes(width, height, nullptr))
        return IMG_ERR_KIND;
    return IMG_OK;
}
