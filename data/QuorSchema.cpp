#include "data/QuorSchema.h"

const std::vector<TTabelaSchema>& TabelasDoSchema()
{
    static const std::vector<TTabelaSchema> tabelas;
    return tabelas;
}
