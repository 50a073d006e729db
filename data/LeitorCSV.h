#pragma once
// Leitor de arquivos CSV dos dados de referência: separador dado (";"),
// aspas duplas opcionais, linhas com quantidades diferentes de colunas.
//
// Com aspas: um campo que começa com '"' vai até a aspa que fecha ("" dentro
// dele é uma aspa) e pode conter o separador e quebras de linha. Sem aspas,
// '"' é um caractere como outro qualquer. Quebras "\r\n", "\n" ou "\r".
// A marca BOM do começo é tirada; linhas vazias não viram linhas.
#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

struct TOpcoesCSV {
    QChar Separador = QLatin1Char(';');
    bool ComAspas = true;
};

// Linhas do texto (UTF-8).
QList<QStringList> LeCSV(const QByteArray& conteudo, const TOpcoesCSV& opcoes = TOpcoesCSV());

// Lê o arquivo inteiro; false com o motivo em erro quando não pode ser lido.
bool LeArquivoCSV(const QString& caminho, const TOpcoesCSV& opcoes, QList<QStringList>& linhas, QString& erro);

// Coluna da linha, vazia quando a linha tem menos colunas.
inline QString ColunaCSV(const QStringList& linha, int indice)
{
    return indice >= 0 && indice < linha.size() ? linha.at(indice) : QString();
}
