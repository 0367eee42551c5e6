// Answers from a label printer's SNMP agent: any datagram that reaches the station's port. One
// that is read reads the same after writing it out again, and what it says about the printer
// (error code, loaded media against each width) is worked out without failing.

#include "fuzz_support.h"
#include "platform/brother_ql/printer_snmp_status.h"
#include "platform/brother_ql/snmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray packet = fuzz::bytes(data, size);
    fuzz::refusedOrDone([&] {
        const std::optional<Snmp::Response> response = Snmp::decodeResponse(packet);
        if (!response)
            return;
        bool knownTypes = true;
        QHash<QString, Snmp::Value> values;
        for (const Snmp::VarBind &binding : response->bindings) {
            knownTypes = knownTypes && binding.value.type != Snmp::ValueType::Other;
            values.insert(binding.oid, binding.value);
        }
        if (knownTypes) {
            const QByteArray again = Snmp::encodeMessage(response->version, response->community, response->pduType, response->requestId,
                                                         response->errorStatus, response->errorIndex, response->bindings);
            const std::optional<Snmp::Response> reread = Snmp::decodeResponse(again);
            fuzz::check(reread && reread->bindings == response->bindings && reread->requestId == response->requestId
                            && reread->community == response->community,
                        "an answer read does not read the same when written out again", QString::fromLatin1(packet.toHex()));
        }
        const PrinterSnmpStatus status = PrinterSnmpStatus::fromValues(values);
        status.errorCode();
        status.summary();
        for (int width : {29, 62, 102})
            PrinterSnmpStatus::mediaContradicts(status.mediaName, width);
    });
    return 0;
}
