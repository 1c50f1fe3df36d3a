#pragma once
// Private: the image behind a TPicture.
#include <QImage>
#include "vcl/Graphics.h"

namespace vcl {
struct TPicture::Impl {
    QImage image;
};
} // namespace vcl
