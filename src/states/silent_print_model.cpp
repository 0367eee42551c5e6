#include "silent_print_model.h"

SilentPrintModel::SilentPrintModel(QObject *parent)
    : QObject(parent)
{
}
