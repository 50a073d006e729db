#pragma once
// Distribuição de DF-e (ambiente nacional, modelo 55) e manifestação do
// destinatário: a regra de uma consulta por hora e o
// documento que identifica a empresa. O resultado de uma busca é o registro
// das compras (TRetornoDFe).
#include "purchases/dbo.dfe_retorno.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

void LimpaRetornoDFe(TRetornoDFe& retorno);

// A regra da SEFAZ: depois de 137 (nada novo), de 656 (consumo indevido) ou
// com a fila em dia, a próxima consulta só uma hora depois da última. Devolve
// esse momento quando ainda não chegou; nulo quando pode consultar.
QDateTime ProximaConsultaDFe(int cStat, qint64 ultNSU, qint64 maxNSU, const QDateTime& momento);

// CNPJ da empresa (só os dígitos); sem ele, o CPF.
QString DocumentoEmpresa();

// A situação de uma NF-e pela chave e as recusas da fila: declaradas com o
// registro das compras (purchases/dbo.dfe_retorno.h), que as usa.
