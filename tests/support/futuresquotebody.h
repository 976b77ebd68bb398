#pragma once
// A futures feed message as the quote service sends it: one trade of a
// contract whose reference price is 100 (limits 110 and 90), at price, with
// the day's volume so far.
#include <cstdio>
#include <string>

inline std::string FuturesQuoteBody(double price, int volume)
{
    char body[400];
    std::snprintf(body, sizeof body,
                  "{\"content\":\"{\\\"bullBearRefPx\\\":\\\"110.00,90.00,100.00\\\","
                  "\\\"match\\\":\\\"%.2f,5,%d,%.2f,20261211100000,%.2f,%.2f,1\\\","
                  "\\\"spread\\\":\\\"%.2f\\\",\\\"spreadRatio\\\":\\\"%.2f\\\"}\"}",
                  price, volume, price, price, price, price - 100.0, (price - 100.0) / 100.0);
    return body;
}
