#pragma once

#include "services/hardware/document_printer.h"

#include <QList>
#include <QString>

// A print service that prints nothing and writes down what a screen asked to print.
class RecordingPrintService : public DocumentPrinter
{
public:
    struct Job
    {
        QString url;
        bool useAuth = false;
        AnswerPurpose document = AnswerPurpose::record;
    };

    QCoro::Task<void> printUsingAppSettings(QString url, AnswerPurpose document, bool useAuth) override
    {
        Job job;
        job.url = url;
        job.useAuth = useAuth;
        job.document = document;
        jobs.append(job);
        co_return;
    }

    QList<Job> jobs;
};
