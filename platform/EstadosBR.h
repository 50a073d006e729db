#pragma once
// Unidades da Federação: siglas, códigos IBGE, nomes e fuso horário de cada
// estado (zona IANA, resolvida pelo tzdata do sistema via QTimeZone).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// As 27 siglas, na ordem da tabela de códigos (AC, AL, AP, AM, BA, ... TO).
const QStringList& SiglasUF();
// Os 27 códigos IBGE, paralelos a SiglasUF() (12, 27, 16, 13, 29, ... 17).
const QList<int>& CodigosIBGEUF();

// Sigla -> código IBGE (maiúsculas/minúsculas indiferentes, espaços aparados);
// 0 para sigla desconhecida (inclusive "EX").
int UFParaCodigoIBGE(const QString& uf);
// Código IBGE -> sigla; 90 e 91 dão "DF"; código desconhecido dá "".
QString CodigoIBGEParaUF(int codigo);
// Sigla é uma das 27 UFs (exata, maiúsculas).
bool SiglaUFValida(const QString& uf);
// Nome do estado ("São Paulo"); "" para sigla desconhecida.
QString NomeUF(const QString& uf);
// Nome do estado -> sigla (maiúsculas/minúsculas indiferentes); "" se não achar.
QString UFPorNome(const QString& nome);

// Zona IANA do estado ("America/Sao_Paulo"); "" para sigla desconhecida.
QString ZonaIANAdaUF(const QString& uf);
// Fuso do estado; inválido (isValid() falso) para sigla desconhecida.
QTimeZone FusoDaUF(const QString& uf);

// Deslocamento do estado em relação ao UTC num instante, em segundos
// (SP em 2025: -10800). O instante é o que o QDateTime representa (hora local
// da máquina, UTC ou com deslocamento). Sigla desconhecida: fuso de Brasília.
int DeslocamentoUTCdaUFSegundos(const QString& uf, const QDateTime& instante);
// O mesmo no formato dos documentos fiscais: "-03:00", "-05:00", "-02:00".
QString DeslocamentoUTCdaUF(const QString& uf, const QDateTime& instante);
// Deslocamento para uma data e hora do relógio do próprio estado (o
// "timeSpec" de horaLocal é ignorado: vale a data e a hora escritas).
QString DeslocamentoUTCdaUFNaHoraLocal(const QString& uf, const QDateTime& horaLocal);
// O estado está em horário de verão no instante.
bool HorarioDeVeraoNaUF(const QString& uf, const QDateTime& instante);
// O instante na hora local do estado (QDateTime com o fuso do estado).
QDateTime DataHoraNaUF(const QString& uf, const QDateTime& instante);
// Agora no relógio do estado, qualquer que seja o fuso da máquina: é o que
// se grava como data e hora de um documento, evento, cadastro ou baixa.
QDateTime AgoraNaUF(const QString& uf);
// Formata um deslocamento em segundos como "+hh:mm"/"-hh:mm".
QString FormatarDeslocamentoUTC(int segundos);
