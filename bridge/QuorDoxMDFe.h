#pragma once
// Rotinas da ponte para o MDF-e gravado: a conferência de um manifesto antes
// da transmissão (todas as regras quebradas de uma vez, em português) e a
// montagem do documento do motor a partir da linha e das tabelas filhas.
#include "issuing/mdfe/model.mdf.h"

#include <QDateTime>
#include <QString>

#include <memory>

class IMDF;
namespace mdfe {
class TDoxMDFe;
}

// Confere o manifesto e os filhos pelas regras do leiaute e da emissão
// rodoviária; false com "O MDF-e não pode ser transmitido:" e as linhas
// ("- ...") em mensagem. Só lê.
bool ValidaMDFe(const std::shared_ptr<IMDF>& mdf, QString& mensagem);

// Acrescenta ao componente (já preparado por ConfiguraMDFe) o manifesto da
// linha, com a emissão dada. A mesma linha e a mesma emissão dão a mesma
// chave (o código numérico sai do número).
void MontaMDFe(mdfe::TDoxMDFe& componente, const std::shared_ptr<IMDF>& mdf, const QDateTime& emissao);

// Telefone só com os dígitos; vazio com menos de 7 ou mais de 12.
QString LimpaTelefone(const QString& telefone);
