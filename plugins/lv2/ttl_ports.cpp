// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Build tool: writes quenzel.ttl from its template, with each "%PORTS:mono%"
// and "%PORTS:stereo%" line replaced by that plugin's lv2:port list, made
// from the port table. Usage: quenzel_lv2_ttl TEMPLATE OUTPUT.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "common/port_table.h"

namespace quenzel::plugin {
namespace {

// Copies the template into memory line by line, and where a whole line equals a variant's marker
// puts that variant's port list there instead. WritePorts numbers the ports with one running
// index, while WriteAudio and WriteControl each print one bracketed port without the separator
// that follows it. The order has to agree with ConnectPort in quenzel_lv2.cpp, which finds a port
// by the same counting. The output file is opened last, after the count of replaced markers has
// been checked. The Turtle prefixes used here, such as pg and units, must be declared by the
// template.
struct AudioPort {
    const char* symbol;
    const char* name;
    const char* designation;  // nullptr: none
};

struct Variant {
    const char* marker;
    const char* inGroup;
    const char* outGroup;
    // Only the first `channels` entries are filled; mono leaves the second ones null, and
    // WriteAudio must not get those.
    AudioPort in[2];
    AudioPort out[2];
    uint32_t channels;
};

constexpr Variant Variants[] = {
    {"%PORTS:mono%", "mono_in", "mono_out", {{"in", "In", nullptr}}, {{"out", "Out", nullptr}}, 1},
    {"%PORTS:stereo%",
     "stereo_in",
     "stereo_out",
     {{"in_l", "In L", "pg:left"}, {"in_r", "In R", "pg:right"}},
     {{"out_l", "Out L", "pg:left"}, {"out_r", "Out R", "pg:right"}},
     2},
};

// A Turtle number: integers as integers, the rest as decimals.
std::string Number(float v, bool integer) {
    char text[32];
    if (integer) {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
        return text;
    }
    // Nine significant digits are enough to read back the same float.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    std::string s = text;
    // 20 prints as "20", which Turtle reads as an integer, so it becomes "20.0"; a text with a
    // point or an exponent is not an integer already and stays.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

const char* GroupName(PortGroup g) {
    return g == PortGroup::Shape ? "shape" : g == PortGroup::Frequencies ? "frequencies" : nullptr;
}

const char* UnitName(Unit u) {
    switch (u) {
    case Unit::Hz: return "units:hz";
    case Unit::Coefficient: return "units:coef";
    case Unit::Frames: return "units:frame";
    case Unit::None: break;
    }
    return nullptr;
}

void WriteAudio(std::ostream& o, uint32_t index, const AudioPort& p, bool input,
                const char* group) {
    o << "\t[\n\t\ta lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort")
      << " ;\n\t\tlv2:index " << index << " ;\n\t\tlv2:symbol \"" << p.symbol
      << "\" ;\n\t\tlv2:name \"" << p.name << "\" ;\n\t\tpg:group <#" << group << ">";
    // The separator leads each optional part, so the last property printed has none after it.
    if (p.designation != nullptr) o << " ;\n\t\tlv2:designation " << p.designation;
    o << "\n\t]";
}

void WriteControl(std::ostream& o, uint32_t index, const ControlPort& p) {
    const bool input = p.direction == PortDirection::Input;
    const bool integral = p.integer || p.toggled;
    o << "\t[\n\t\ta " << (input ? "lv2:InputPort" : "lv2:OutputPort")
      << " , lv2:ControlPort ;\n\t\tlv2:index " << index << " ;\n\t\tlv2:symbol \"" << p.symbol
      << "\" ;\n\t\tlv2:name \"" << p.name << "\" ;\n";
    if (p.comment != nullptr) o << "\t\trdfs:comment \"" << p.comment << "\" ;\n";
    if (const char* g = GroupName(p.group)) o << "\t\tpg:group <#" << g << "> ;\n";
    if (p.role == Role::Latency) o << "\t\tlv2:designation lv2:latency ;\n";
    if (p.role == Role::Enabled) o << "\t\tlv2:designation lv2:enabled ;\n";
    if (input) o << "\t\tlv2:default " << Number(p.defaultValue, integral) << " ;\n";
    o << "\t\tlv2:minimum " << Number(p.minimum, integral) << " ;\n\t\tlv2:maximum "
      << Number(p.maximum, integral);
    std::string properties;
    const auto add = [&](const char* property) {
        properties += properties.empty() ? "" : " , ";
        properties += property;
    };
    if (p.role == Role::Latency) add("lv2:reportsLatency");
    if (p.integer) add("lv2:integer");
    if (p.labels != Labels::None) add("lv2:enumeration");
    if (p.toggled) add("lv2:toggled");
    if (p.logarithmic) add("pprops:logarithmic");
    // A predicate without an object is not Turtle, so a port with no properties leaves it out.
    if (!properties.empty()) o << " ;\n\t\tlv2:portProperty " << properties;
    if (p.labels != Labels::None) {
        o << " ;\n\t\tlv2:scalePoint ";
        // Both ends are included: a range of 0 to 3 gives four points, with a comma before all but
        // the first.
        for (auto code = static_cast<int32_t>(p.minimum); code <= static_cast<int32_t>(p.maximum);
             ++code)
            o << (code > static_cast<int32_t>(p.minimum) ? " ,\n\t\t\t" : "") << "[ rdfs:label \""
              << CodeLabel(p.labels, code) << "\" ; rdf:value " << code << " ]";
    }
    if (const char* u = UnitName(p.unit)) o << " ;\n\t\tunits:unit " << u;
    o << "\n\t]";
}

void WritePorts(std::ostream& o, const Variant& v) {
    o << "\tlv2:port\n";
    // Stereo has inputs 0 and 1, outputs 2 and 3 and controls from 4 on; mono's controls start at
    // 2.
    uint32_t index = 0;
    for (uint32_t c = 0; c < v.channels; ++c, ++index) {
        WriteAudio(o, index, v.in[c], true, v.inGroup);
        o << " ,\n";
    }
    for (uint32_t c = 0; c < v.channels; ++c, ++index) {
        WriteAudio(o, index, v.out[c], false, v.outGroup);
        o << " ,\n";
    }
    for (uint32_t k = 0; k < ControlPortCount; ++k, ++index) {
        WriteControl(o, index, ControlPorts[k]);
        // The full stop ends the plugin's whole description, so the marker has to be the last line
        // of it in the template.
        o << (k + 1 < ControlPortCount ? " ,\n" : " .\n");
    }
}

}  // namespace
}  // namespace quenzel::plugin

int main(int argc, char** argv) {
    using namespace quenzel::plugin;
    if (argc != 3) {
        std::cerr << "usage: quenzel_lv2_ttl TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "quenzel_lv2_ttl: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream out;
    int replaced = 0;
    for (std::string line; std::getline(in, line);) {
        bool marker = false;
        for (const Variant& v : Variants)
            if (line == v.marker) {
                WritePorts(out, v);
                marker = true;
                ++replaced;
            }
        if (!marker) out << line << "\n";
    }
    // Checked before the output is opened, so a failure here leaves an earlier output file as it
    // was.
    if (replaced != 2) {
        std::cerr << "quenzel_lv2_ttl: " << argv[1]
                  << " lacks a %PORTS:mono% or %PORTS:stereo% line\n";
        return 1;
    }
    std::ofstream file(argv[2]);
    file << out.str();
    // One test covers all three steps: a failed open or write leaves the stream in a failed state,
    // which flush does not clear.
    if (!file.flush()) {
        std::cerr << "quenzel_lv2_ttl: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
