// The stored label printer settings, read against the desktop driver's model list and the
// built-in defaults. What is read is written back as the same record.

#include "config/my_config.h"
#include "entities/settings/brother_settings.h"
#include "fuzz_support.h"
#include "platform/desktop_label_printer_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<LabelPrinterModel> models = DesktopLabelPrinterDriver().models();
    static const BrotherSettings defaults = MyConfig::brotherSettings();
    const QString stored = fuzz::text(data, size);
    fuzz::refusedOrDone([&] {
        // As the settings service reads the stored text.
        const BrotherSettings settings = BrotherSettings::fromJson(parseJson(stored), models, defaults);
        const Json written = settings.toJson();
        const fuzz::Outcome again = fuzz::outcome([&] {
            return jsonToText(BrotherSettings::fromJson(parseJson(jsonToText(written)), models, defaults).toJson());
        });
        fuzz::check(again.accepted && again.value == jsonToText(written), "label printer settings do not read back as written",
                    jsonToText(written) + QStringLiteral(" -> ") + again.value);
    });
    return 0;
}
