/*
 * Reads channels from the service's dictionaries, singly or as a list, keeping the identifier, the
 * filtered links and the season numbers.
 */
#include "UniversalQueuemark/QMKChannel.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKModelList.h"
#include "UniversalQueuemark/QMKChannelDetails.h"
#include "UniversalQueuemark/QMKPlayable.h"



std::vector<pf::Ref<QMKChannel>> QMKChannel::channelsWithDictionaries(const pf::Value& array) {
    return qmk_modelsWithDictionaries<QMKChannel>(array, initWithDictionary);
}

// The links are stored as qmk_allowedPunchoutUrls returns them, not as the dictionary gives them.
QMKChannel::QMKChannel(const pf::Value& dictionary)
    : _ID(qmk_optionalStringForKey(dictionary, "channelId")),
      _punchoutUrls(qmk_allowedPunchoutUrls(qmk_dictionaryForKey(dictionary, "punchoutUrls"))),
      _seasonNumbers(qmk_arrayForKey(dictionary, "seasonNumbers")) {}

QMKChannel::~QMKChannel() = default;
pf::Ref<QMKChannelDetails> QMKChannel::details() const { return nullptr; }
