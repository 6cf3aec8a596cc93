/*
 * Picks how the browser loads an item from its kind text, matched exactly; kinds other than
 * "Image" and "Movie" use Quick Look.
 */
#include "core/IKImageItem.h"

ImageRepresentationType IKImageItem::imageRepresentationType() const {
    if (fileType_ == u"Image")
        return ImageRepresentationType::IKImageBrowserPathRepresentationType;
    if (fileType_ == u"Movie")
        return ImageRepresentationType::IKImageBrowserQTMoviePathRepresentationType;
    return ImageRepresentationType::IKImageBrowserQuickLookPathRepresentationType;
}
