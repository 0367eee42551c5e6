/*
 * Loads the GStreamer library at run time, starts it and looks up each named element factory,
 * collecting the names it cannot find.
 */
#include "gstreamer_check.h"

#include <QLibrary>

std::optional<QStringList> missingGStreamerElements(const QStringList &elements)
{
    using InitCheck = int (*)(int *, char ***, void **);
    using FactoryFind = void *(*)(const char *);
    using ObjectUnref = void (*)(void *);

    // Version 0 makes QLibrary look for the library's file with so-version 0.
    QLibrary gstreamer(QStringLiteral("gstreamer-1.0"), 0);
    if (!gstreamer.load())
        return std::nullopt;
    const auto init = reinterpret_cast<InitCheck>(gstreamer.resolve("gst_init_check"));
    const auto find = reinterpret_cast<FactoryFind>(gstreamer.resolve("gst_element_factory_find"));
    const auto unref = reinterpret_cast<ObjectUnref>(gstreamer.resolve("gst_object_unref"));
    // gst_init_check with null arguments starts GStreamer without command-line options; a zero
    // result means it could not start.
    if (!init || !find || !unref || !init(nullptr, nullptr, nullptr))
        return std::nullopt;
    QStringList missing;
    for (const QString &name : elements) {
        // A found factory comes back with a reference and is released at once; only whether it
        // exists matters.
        void *factory = find(name.toLatin1().constData());
        if (factory)
            unref(factory);
        else
            missing << name;
    }
    // The library stays loaded: GStreamer cannot be unloaded once started.
    return missing;
}
