/*
 * Stores the silent printing choice as JSON text in which the printer is nested a second time as
 * JSON text, or as the string "null". fromJsonText reads that form and also accepts a printer
 * given directly as an object.
 */
#include "print_settings.h"

#include "base/exceptions.h"

QString PrintSettings::toJsonText() const
{
    Json json = Json::object();
    // The printer's JSON is turned into a string inside the outer object, so reading it back needs
    // a second parse.
    json["printer"] = printer ? jsonToText(printer->toJson()).toStdString() : std::string("null");
    json["printLandscape"] = printLandscape;
    return jsonToText(json);
}

PrintSettings PrintSettings::fromJsonText(const QString &text)
{
    PrintSettings settings;
    if (text.isEmpty())
        return settings;
    const Json json = parseJson(text);
    if (!json.is_object())
        throw TypeError(QStringLiteral("PrintSettings: not an object"));
    auto landscape = json.find("printLandscape");
    // A printLandscape of the wrong kind is ignored and stays false, whereas a printer of the
    // wrong kind throws.
    if (landscape != json.end() && landscape->is_boolean())
        settings.printLandscape = landscape->get<bool>();
    auto printer = json.find("printer");
    if (printer == json.end() || printer->is_null())
        return settings;
    if (printer->is_object()) {
        // Not what this station writes, but unambiguous.
        settings.printer = Printer::fromJson(*printer);
        return settings;
    }
    if (!printer->is_string())
        throw TypeError(QStringLiteral("PrintSettings: \"printer\" is not a text"));
    const QString printerText = QString::fromStdString(printer->get<std::string>());
    // Both an empty text and the stored "null" mean no printer.
    if (printerText.isEmpty() || printerText == QLatin1String("null"))
        return settings;
    const Json printerJson = parseJson(printerText);
    // Inner text that parses to JSON null also leaves no printer.
    if (!printerJson.is_null())
        settings.printer = Printer::fromJson(printerJson);
    return settings;
}
