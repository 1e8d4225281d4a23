#pragma once
// OpenDocument data styles (number:number-style, number:date-style, ...)
// rewritten as the spreadsheet's number format codes, element by element as
// the XML stream delivers them.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class DataStyleBuilder {
 public:
  // True when `name` starts a data style; the builder then takes the
  // elements up to its end.
  bool begin(std::string_view name, const char** attributes);
  bool active() const { return depth_ > 0; }
  void start(std::string_view name, const char** attributes);
  // `text` is the character data of a number:text or number:currency-symbol
  // element that ends here. True when the data style itself ended.
  bool end(std::string_view name, std::string_view text);

  const std::string& styleName() const { return name_; }
  // The format code of the section just read.
  std::string code() const;
  // Conditions mapping values to other data styles (style:map), in order.
  struct Map {
    std::string condition;  // "value()>=0" and the like
    std::string styleName;
  };
  const std::vector<Map>& maps() const { return maps_; }
  // Wants character data collected for the element just started.
  bool wantsText() const { return wantsText_; }

 private:
  void literal(std::string_view text);

  int depth_ = 0;
  std::string name_;
  std::string family_;
  std::string code_;
  std::string color_;
  std::vector<Map> maps_;
  bool wantsText_ = false;
  bool elapsedHours_ = false;
};

// Joins a data style's code with the codes of the styles its maps name:
// the usual positive/negative pairs become "positive;negative" sections.
std::string combineSections(const std::string& ownCode, const std::vector<DataStyleBuilder::Map>& maps,
                            const std::vector<std::string>& mappedCodes);

}  // namespace velmora
