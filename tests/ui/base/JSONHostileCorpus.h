#pragma once
// Broken and hostile JSON texts, and a valid persistence document to cut and mutate, shared
// by the reader's robustness test and its differential test.
#include <QByteArray>
#include <QList>

// Empty and NUL input, runaway nesting, overlong and out-of-range numbers, bad escapes,
// invalid UTF-8, cut-off documents and misplaced punctuation.
inline QList<QByteArray> JsonHostileCorpus()
{
    return {
        "",
        QByteArray(1, '\0'),
        "[\0]",
        QByteArray("[1,\0 2]", 7),
        QByteArray(200000, '['),
        QByteArray(200000, '{'),
        "{\"a\":" + QByteArray(100000, '['),
        QByteArray(100000, '[') + QByteArray(100000, ']'),
        "[" + QByteArray(5000, '9') + "]",
        "[-" + QByteArray(300, '0') + "]",
        "[1e999999,-1e-999999,1e308,4.9e-324]",
        "[0." + QByteArray(253, '1') + "]",
        "[\"\\u12G4\",\"\\uD800\",\"\\u\",\"\\x41\",\"\\\"]",
        "[\"\xC3\x28\",\"\xFF\xFE\",\"\xED\xA0\x80\"]",
        "\xEF\xBB\xBF[1]",
        "[\"unterminated",
        "{\"unterminated name",
        "{\"a\":\"b\"",
        "{\"a\":tru}",
        "{\"Items\":{\"x\":1}}",
        "{\"$type\":\"TJsonOwner\",\"Items\":7,\"Lines\":{},\"List\":[1],\"Map\":[[1]],\"Picture\":\"XYZ\"}",
        "{\"$type\":\"TJsonOwner\",\"List\":[{\"$type\":\"TJsonOwner\"}],\"Map\":[{\"k\":null}],\"Picture\":\"0\"}",
        "{\"$type\":\"TJsonOwner\",\"Sub\":{\"$type\":\"TNoSuch\",\"Sub\":{\"Sub\":[]}}}",
        "{\"$type\":\"TJsonOwner\",\"Sub\":{\"$type\":\"TJsonSample\",\"Color\":\"#\",\"Value\":\"99999999999999999999\"}}",
        "{\"$type\":\"TJsonOwner\",\"Sub\":{\"$type\":\"TJsonSample\",\"Value\":9223372036854775808}}",
        "[{}]]",
        "]]]]",
        "}{",
        ",",
        ":",
        "[:]",
        "{\"a\"::1}",
        "[1,,2]",
        "[NaN,Infinity,-Infinity]",
        "[1]   x",
    };
}

// A document of the test classes that uses every kind of property the persistence reads.
inline QByteArray JsonValidDocument()
{
    return "{\"$type\":\"TJsonOwner\",\"Items\":[{\"$type\":\"TJsonItem\",\"Caption\":\"a\\u00E9\"}],"
           "\"Lines\":[\"x\",\"y\"],\"List\":[{\"$type\":\"TJsonSample\",\"Color\":\"#0000FF\",\"Value\":-12}],"
           "\"Map\":[{\"k\":{\"$type\":\"TJsonSample\",\"Value\":2.5e1}}],\"Names\":[\"n\"],"
           "\"Picture\":\"01AB\",\"Sub\":{\"$type\":\"TJsonSample\",\"Color\":\"gcNull\",\"Value\":7}}";
}
