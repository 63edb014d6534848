// DbRelationReputationCategories: one row of table "rrc", a category of relationships, roles,
// reputations and reasons, with its spheres. The key is a DbRelationReputationCategories::Keys
// value, held by the `reason` columns of connections, requests, suggestions, needs and projects
// and by `uRLType` of member web links. The columns, `SphereList` (an empty list writes NULL),
// the tuple (the key written as a value) and the JSON form come from the generated base.
//
//   static_cast<std::int32_t>(DbRelationReputationCategories::Keys::Personal);   // 58
//   Platform::ToString(DbRelationReputationCategories::Keys::ArtsAndCulture);    // "ArtsAndCulture"
//
// The client never creates these rows. Rows are held as std::shared_ptr. Not locked: setters
// raise their events on the calling thread.
#pragma once

#include <cstdint>

#include "Kelvora.Client/Tables/Generated/DbRelationReputationCategoriesBase.h"
#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client::Tables {

class DbRelationReputationCategories final : public DbRelationReputationCategoriesBase {
 public:
  // Numbered from 1 in the alphabetical order of the names (case ignored); None is 53, not 0.
  enum class Keys : std::int32_t {
    Academic = 1,
    Advertising = 2,
    Artistic = 3,
    ArtsAndCulture = 4,
    AudioAndVideo = 5,
    Aviation = 6,
    Biology = 7,
    Books = 8,
    Business = 9,
    Campaigns = 10,
    City = 11,
    Comments = 12,
    Communication = 13,
    Community = 14,
    Computer = 15,
    Contest = 16,
    Counseling = 17,
    County = 18,
    Economy = 19,
    Education = 20,
    Engineering = 21,
    Environment = 22,
    Event = 23,
    Everyone = 24,
    Family = 25,
    Film = 26,
    Food = 27,
    FundingAndFinancing = 28,
    Governance = 29,
    Government = 30,
    Group = 31,
    HealthAndWellbeing = 32,
    Healthcare = 33,
    HelpingOthers = 34,
    Hobby = 35,
    Housing = 36,
    Interests = 37,
    JobsAndWork = 38,
    Legal = 39,
    Lodging = 40,
    Management = 41,
    MarineAndOcean = 42,
    Marketing = 43,
    Mathematic = 44,
    Medicine = 45,
    Member = 46,
    Military = 47,
    Movie = 48,
    Music = 49,
    Nation = 50,
    Needs = 51,
    NewsItems = 52,
    None = 53,
    NonProfitOrganizations = 54,
    Occupation = 55,
    Offers = 56,
    Organization = 57,
    Personal = 58,
    Photos = 59,
    Politics = 60,
    Production = 61,
    Projects = 62,
    Radio = 63,
    Ratings = 64,
    ReferenceTable = 65,
    Region = 66,
    Relationship = 67,
    Religion = 68,
    Sales = 69,
    Science = 70,
    Social = 71,
    Space = 72,
    Sphere = 73,
    Sports = 74,
    Staff = 75,
    State = 76,
    Stories = 77,
    Technology = 78,
    Television = 79,
    Territory = 80,
    Theatre = 81,
    Training = 82,
    Transportation = 83,
  };
  PLATFORM_NESTED_ENUM_NAMES(Keys, Academic, Advertising, Artistic, ArtsAndCulture, AudioAndVideo, Aviation, Biology,
                             Books, Business, Campaigns, City, Comments, Communication, Community, Computer, Contest,
                             Counseling, County, Economy, Education, Engineering, Environment, Event, Everyone, Family,
                             Film, Food, FundingAndFinancing, Governance, Government, Group, HealthAndWellbeing,
                             Healthcare, HelpingOthers, Hobby, Housing, Interests, JobsAndWork, Legal, Lodging,
                             Management, MarineAndOcean, Marketing, Mathematic, Medicine, Member, Military, Movie,
                             Music, Nation, Needs, NewsItems, None, NonProfitOrganizations, Occupation, Offers,
                             Organization, Personal, Photos, Politics, Production, Projects, Radio, Ratings,
                             ReferenceTable, Region, Relationship, Religion, Sales, Science, Social, Space, Sphere,
                             Sports, Staff, State, Stories, Technology, Television, Territory, Theatre, Training,
                             Transportation)

  explicit DbRelationReputationCategories(Passkey key) : DbRelationReputationCategoriesBase(key) {}
};

}  // namespace Kelvora::Client::Tables
