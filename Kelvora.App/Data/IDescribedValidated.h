// IDescribedValidated: a described object (short and long description) that also names the
// character limits its descriptions must keep. The description popup applies the limits; the
// object itself checks no length.
//
//   auto described = Extensions::GetDescriptions(request);
//   if (auto max = described->Limits().ShortMaxChars) field.SetCharacterLimit(*max);
#pragma once

#include "Kelvora.App/Data/DescLimits.h"
#include "Kelvora.Client/IDescribed.h"

namespace Kelvora::App::Data {

class IDescribedValidated : public Client::IDescribed {
 public:
  // The limits as they are at the moment of the call.
  [[nodiscard]] virtual DescLimits Limits() const = 0;
};

}  // namespace Kelvora::App::Data
