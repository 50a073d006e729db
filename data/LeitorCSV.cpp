#include "data/LeitorCSV.h"

#include <QFile>

QList<QStringList> LeCSV(const QByteArray& conteudo, const TOpcoesCSV& opcoes)
{
    QString texto = QString::fromUtf8(conteudo);
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);

    QList<QStringList> linhas;
    QStringList atual;
    QString campo;
    bool temConteudo = false; // a linha atual já tem algum caractere
    const qsizetype n = texto.size();
    qsizetype i = 0;

    auto fechaLinha = [&]() {
        if (temConteudo) {
            atual << campo;
            linhas << atual;
        }
        atual.clear();
        campo.clear();
        temConteudo = false;
    };

    while (i < n) {
        const QChar c = texto.at(i);
        if (opcoes.ComAspas && c == QLatin1Char('"') && campo.isEmpty()) {
            // Campo entre aspas (o que vier depois da aspa que fecha, até o
            // separador, entra no campo como está).
            temConteudo = true;
            ++i;
            while (i < n) {
                const QChar d = texto.at(i);
                if (d == QLatin1Char('"')) {
                    if (i + 1 < n && texto.at(i + 1) == QLatin1Char('"')) {
                        campo += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += d;
                ++i;
            }
            continue;
        }
        if (c == opcoes.Separador) {
            temConteudo = true;
            atual << campo;
            campo.clear();
            ++i;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            fechaLinha();
            if (c == QLatin1Char('\r') && i + 1 < n && texto.at(i + 1) == QLatin1Char('\n')) ++i;
            ++i;
            continue;
        }
        temConteudo = true;
        campo += c;
        ++i;
    }
    fechaLinha();
    return linhas;
}

bool LeArquivoCSV(const QString& caminho, const TOpcoesCSV& opcoes, QList<QStringList>& linhas, QString& erro)
{
    linhas.clear();
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Não foi possível ler o arquivo ") + caminho + QStringLiteral(": ") + f.errorString();
        return false;
    }
    linhas = LeCSV(f.readAll(), opcoes);
    return true;
}
