#pragma once

class KRXFeedMerchant;
class KRXJSContext;
class KRXJSDocument;
