#pragma once

#include "base/exceptions.h"
#include "platform/label_printer_driver.h"

#include <QFile>
#include <QHash>
#include <memory>

// A label printer driver for tests: scripted discovery answers or failures, scripted page errors,
// and a journal of everything the station asked of it (settings applied, connection, pages with
// the file's bytes as they were at printing time).
class FakeLabelPrinterDriver : public LabelPrinterDriver
{
public:
    // `applied`, `pages` and the counters add up across all handles; `filePath` and `fileBytes`
    // keep only the last printed page's file.
    struct Journal
    {
        QList<LabelPrinterSettings> applied;
        int connects = 0;
        int disconnects = 0;
        QList<int> pages;
        QString filePath;
        QByteArray fileBytes;
        // Pages not listed here print with LabelPrintStatus::noError.
        QHash<int, QString> pageErrors;
    };

    QList<LabelPrinterModel> models() const override
    {
        // The QL-800 connects over USB only.
        return {{QStringLiteral("QL_820NWB"), 15}, {QStringLiteral("QL_800"), 14, false}, {QStringLiteral("QL_1110NWB"), 25},
                LabelPrinterModel::unsupported()};
    }
    QList<LabelMedia> labels(const LabelPrinterModel &model) const override
    {
        // The unsupported model offers no media at all.
        if (model == LabelPrinterModel::unsupported())
            return {};
        QList<LabelMedia> all{{14, QStringLiteral("62 mm endless"), 62, 0}, {15, QStringLiteral("62 x 29 mm"), 62, 29}};
        // Only this model gets the extra 102 mm endless medium, on top of the two every other
        // supported model has.
        if (model.name == QStringLiteral("QL_1110NWB"))
            all.append({25, QStringLiteral("102 mm endless"), 102, 0});
        return all;
    }
    std::unique_ptr<LabelPrinterHandle> newPrinter() override
    {
        // Counts the handles created, so a test can tell whether the station reused a printer or
        // made a new one.
        ++handles;
        return std::make_unique<Handle>(journal);
    }
    QCoro::Task<QList<NetLabelPrinter>> netPrinters(QStringList modelNames, NetSearch search = NetSearch::WithAnnouncements) override
    {
        // The names are recorded before the failure check, so a failed search still shows what was
        // asked for; both discovery kinds add to the same list.
        discoveredModels.append(modelNames);
        netSearches.append(search);
        // An empty string means discovery succeeds.
        if (!discoveryFailure.isEmpty())
            throw StationException(discoveryFailure);
        co_return netFound;
    }
    QList<NetSearch> netSearches;
    QCoro::Task<QList<BluetoothLabelPrinter>> bluetoothPrinters(QStringList modelNames) override
    {
        discoveredModels.append(modelNames);
        if (!discoveryFailure.isEmpty())
            throw StationException(discoveryFailure);
        co_return bluetoothFound;
    }

    // Shared with every handle, so the journal lives as long as the driver or any handle does.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    QList<NetLabelPrinter> netFound;
    QList<BluetoothLabelPrinter> bluetoothFound;
    QString discoveryFailure;
    QList<QStringList> discoveredModels;
    int handles = 0;

private:
    class Handle : public LabelPrinterHandle
    {
    public:
        explicit Handle(std::shared_ptr<Journal> journal)
            : _journal(std::move(journal))
        {
        }
        QCoro::Task<void> setPrinterInfo(LabelPrinterSettings settings) override
        {
            _journal->applied.append(settings);
            co_return;
        }
        QCoro::Task<bool> startCommunication() override
        {
            ++_journal->connects;
            co_return true;
        }
        QCoro::Task<bool> endCommunication() override
        {
            ++_journal->disconnects;
            co_return true;
        }
        QCoro::Task<LabelPrintStatus> printPdfFile(QString path, int page) override
        {
            _journal->pages.append(page);
            _journal->filePath = path;
            // The file is read while printing, so the bytes stay in the journal even if the
            // station deletes the file afterwards; if it cannot be opened, the previous page's
            // bytes remain.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                _journal->fileBytes = file.readAll();
            LabelPrintStatus status;
            status.errorCode = _journal->pageErrors.value(page, LabelPrintStatus::noError);
            co_return status;
        }

    private:
        std::shared_ptr<Journal> _journal;
    };
};
