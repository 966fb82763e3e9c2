/*
 * Declares the receiver's classes so that headers can refer to them without their definitions.
 */
#pragma once

class OlventReceiverUIDelegate;

namespace pf {
class OlventChannel;
class OlventReceiverService;
class OlventSender;
}  // namespace pf
