// IDbNamedDescribed: marks rows that have both a name and a description column.
#pragma once

#include "Kelvora.Client/IDbNamed.h"

namespace Kelvora::Client {

class IDbNamedDescribed : public virtual IDbNamed {};

}  // namespace Kelvora::Client
