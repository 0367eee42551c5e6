#include "brother_model.h"

BrotherModel::BrotherModel(QObject *parent)
    : QObject(parent)
{
}
