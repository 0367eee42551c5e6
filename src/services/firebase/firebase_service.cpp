#include "firebase_service.h"

FirebaseService::FirebaseService()
    : Loggable(QStringLiteral("FirebaseService"))
{
}
