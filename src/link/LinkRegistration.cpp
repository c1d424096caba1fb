/*
 * Describes the two link components and the serial port's command list to the property system, so
 * that their properties and events can be reached by name. Each class is registered with its
 * parent class, and chained calls then add its members. A Default call belongs to the property
 * named just before it, so the two must be moved together. The getters and setters given here are
 * the components' own, so setting a property by name has the same side effects as setting it in
 * code.
 */
#include "link/LinkRegistration.h"

#include "link/QvComPort.h"
#include "link/QvUDPS.h"
#include "platform/core/Properties.h"

// Event entries carry only a name and a type name as text. The compiler cannot check them against
// the component, so a renamed event has to be changed here by hand.
void RegisterLinkClasses()
{
    // Comes first because the registrations below build on the collection classes as parents.
    RegisterCollectionClasses();

    // An item offers just its command text and one event. CollectionItem ties it to TATCommands,
    // the collection that holds it.
    RegisterClass<TATCommandItem, TCollectionItem>()
        .CollectionItem<TATCommands>()
        .Property("ATcmd", &TATCommandItem::ATcmd, &TATCommandItem::SetATcmd)
        .Event("OnATCommandRx", QStringLiteral("TOnATCommandRx"));
    // The function lets a reader that knows only TObject add an item of the right type. Its cast
    // holds because it is registered for TATCommands alone.
    RegisterClass<TATCommands, TCollection>().Container(
        TContainerShape::Collection, TATCommandItem::StaticClassName(),
        [](TObject* collection) -> TObject* { return static_cast<TATCommands*>(collection)->Add(); });

    // Setting Active by name during loading only stores the value; the component's Loaded starts
    // the port afterwards, so the order of Active and the port settings does not matter. AT_WORK
    // has no setter and can only be read. The enum names are listed in the order of their values,
    // because the defaults are given as integers. ATCommands is set through a setter that copies
    // the items into the port's own collection, so the object passed in stays with its owner.
    // RS485adr is registered without a default.
    RegisterClass<TQvComPort, TComponent>()
        .Component()
        .Property("Active", &TQvComPort::Active, &TQvComPort::SetActive)
        .Default(false)
        .Property("RxBIN", &TQvComPort::RxBIN, &TQvComPort::SetRxBIN)
        .Default(false)
        .Property("Connected", &TQvComPort::Connected, &TQvComPort::SetConnected)
        .Default(false)
        .Property("ComPort", &TQvComPort::ComPort, &TQvComPort::SetComPort)
        .Default(QStringLiteral("COM1"))
        .Property("BaudRate", &TQvComPort::BaudRate, &TQvComPort::SetBaudRate)
        .Default(QStringLiteral("9600"))
        .Property("DataBits", &TQvComPort::DataBits, &TQvComPort::SetDataBits)
        .Default(QStringLiteral("8"))
        .Enum("ParityBits", QStringLiteral("TParityBits"), {"prNone", "prOdd", "prEven", "prMark", "prSpace"},
              &TQvComPort::ParityBits, &TQvComPort::SetParityBits)
        .Default(int(prNone))
        .Enum("StopBits", QStringLiteral("TStopBits"), {"sbOneStopBit", "sbTwoStopBits"}, &TQvComPort::StopBits,
              &TQvComPort::SetStopBits)
        .Default(int(sbOneStopBit))
        .Property("AutoCR", &TQvComPort::AutoCR, &TQvComPort::SetAutoCR)
        .Default(true)
        .Property("CheckDoubleCRend", &TQvComPort::CheckDoubleCRend, &TQvComPort::SetCheckDoubleCRend)
        .Default(false)
        .Property("DoubleCRstring", &TQvComPort::DoubleCRstring, &TQvComPort::SetDoubleCRstring)
        .Default(QStringLiteral("#5A5A#"))
        .Object("ATCommands", TATCommands::StaticClassName(), &TQvComPort::ATCommands, &TQvComPort::SetATCommands)
        .Property("_RTS", &TQvComPort::_RTS, &TQvComPort::Set_RTS)
        .Default(true)
        .Property("_DTR", &TQvComPort::_DTR, &TQvComPort::Set_DTR)
        .Default(true)
        .Property("AT_WORK", &TQvComPort::AT_WORK, nullptr)
        .Default(false)
        .Property("CheckInterval", &TQvComPort::CheckInterval, &TQvComPort::SetCheckInterval)
        .Default(5000)
        .Property("CheckCmd", &TQvComPort::CheckCmd, &TQvComPort::SetCheckCmd)
        .Default(QStringLiteral("AT"))
        .Property("EnableCheckTimer", &TQvComPort::EnableCheckTimer, &TQvComPort::SetEnableCheckTimer)
        .Default(false)
        .Property("UseCRC", &TQvComPort::UseCRC, &TQvComPort::SetUseCRC)
        .Default(false)
        .Property("RS485adr", &TQvComPort::RS485adr, &TQvComPort::SetRS485adr)
        .Property("UseRS485", &TQvComPort::UseRS485, &TQvComPort::SetUseRS485)
        .Default(false)
        .Property("GeneralCall", &TQvComPort::GeneralCall, &TQvComPort::SetGeneralCall)
        .Default(false)
        .Event("OnActive", QStringLiteral("TNotifyEvent"))
        .Event("OnConnected", QStringLiteral("TNotifyEvent"))
        .Event("OnDisconnected", QStringLiteral("TNotifyEvent"))
        .Event("OnComError", QStringLiteral("TOnComError"))
        .Event("OnRxString", QStringLiteral("TOnRxString"))
        .Event("OnGetCTS", QStringLiteral("TNotifyEvent"))
        .Event("OnGetDSR", QStringLiteral("TNotifyEvent"))
        .Event("OnGetDCD", QStringLiteral("TNotifyEvent"))
        .Event("OnGetRING", QStringLiteral("TNotifyEvent"))
        .Event("OnATTimeOut", QStringLiteral("TNotifyEvent"))
        .Event("OnSendStr", QStringLiteral("TOnSendStr"))
        .Event("OnTxProgress", QStringLiteral("TOnTxBufProgress"));

    // The port numbers are texts, which is why their defaults are "0" in quotes. The pc properties
    // and the two line ends have no default here, and Version has no setter, so it can only be
    // read.
    RegisterClass<TQvUDPS, TComponent>()
        .Component()
        .Property("UDPActive", &TQvUDPS::UDPActive, &TQvUDPS::SetUDPActive)
        .Default(false)
        .Property("UTF8", &TQvUDPS::UTF8, &TQvUDPS::SetUTF8)
        .Default(false)
        .Property("UDPRxPort", &TQvUDPS::UDPRxPort, &TQvUDPS::SetUDPRxPort)
        .Default(QStringLiteral("0"))
        .Property("UDPTxPort", &TQvUDPS::UDPTxPort, &TQvUDPS::SetUDPTxPort)
        .Default(QStringLiteral("0"))
        .Property("pcIP", &TQvUDPS::pcIP, &TQvUDPS::SetpcIP)
        .Property("pcName", &TQvUDPS::pcName, &TQvUDPS::SetpcName)
        .Property("pcMAC", &TQvUDPS::pcMAC, &TQvUDPS::SetpcMAC)
        .Property("UDPLocalIP", &TQvUDPS::UDPLocalIP, &TQvUDPS::SetUDPLocalIP)
        .Default(QStringLiteral("127.0.0.1"))
        .Property("UDPBroadcast", &TQvUDPS::UDPBroadcast, &TQvUDPS::SetUDPBroadcast)
        .Default(false)
        .Property("UDPLineEndTx", &TQvUDPS::UDPLineEndTx, &TQvUDPS::SetUDPLineEndTx)
        .Property("UDPLineEndRx", &TQvUDPS::UDPLineEndRx, &TQvUDPS::SetUDPLineEndRx)
        .Event("OnGetPacketUDP", QStringLiteral("TOnGetPacketUDP"))
        .Event("OnUDPStatus", QStringLiteral("TOnUDPStatus"))
        .Property("UDPRxTimeout", &TQvUDPS::UDPRxTimeout, &TQvUDPS::SetUDPRxTimeout)
        .Default(100)
        .Property("Version", &TQvUDPS::Version, nullptr);
}
