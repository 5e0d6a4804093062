// QVX4179Basic - a small BASIC interpreter for microcontroller boards.
// Sample source written for the qvxkeywords demo and tests.

#include <Arduino.h>
#include "Commands.h"
#include "Functions.h"

// The version text shown at start-up; keyword tools pick it up as well.
const char* BasicVersion = "QVX Basic 4179 v1.3";

#define LINE_BUFFER_SIZE 128

char lineBuffer[LINE_BUFFER_SIZE];
int lineLength = 0;

void setup() {
  Serial.begin(115200);
  Serial.println(BasicVersion);
  Serial.println("Ready");
}

void loop() {
  if (!Serial.available()) return;
  char c = Serial.read();
  if (c == '\r' || c == '\n') {
    lineBuffer[lineLength] = 0;
    ExecuteLine(lineBuffer);
    lineLength = 0;
  } else if (lineLength < LINE_BUFFER_SIZE - 1) {
    lineBuffer[lineLength++] = c;
  }
}
