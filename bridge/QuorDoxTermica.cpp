/*
 * Prints receipts on the thermal printer chosen in this machine's settings and remembers the last
 * print so it can be repeated. Receipt lines in tag markup go through MontaImpressao, which adds
 * header, separators and footer; they are then translated to bytes and sent in one piece. Two
 * files in the program's folder hold the state: one keeps the raw lines of the last receipt, the
 * other the ID of the last NF printed as DANFCe. When the second file exists it wins, so printing
 * a receipt removes it.
 */
#include "bridge/QuorDoxTermica.h"

#include "bridge/QuorDox.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "platform/ImpressoraTermica.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace DoxTermica {

namespace {

const QString TituloImpressao = QStringLiteral("Impressão térmica");

// Holds the lines as the caller gave them, without header or footer, so a reprint is assembled
// again with the settings in force at that moment.
QString ArquivoUltimoCupom()
{
    return CaminhoPrograma(QStringLiteral(".\\UltimoCupom.vd"));
}

// O último DANFCe impresso nesta máquina (o ID da NF); só existe enquanto
// ele for o último impresso: um cupom novo o apaga.
QString ArquivoUltimoDANFCe()
{
    return CaminhoPrograma(QStringLiteral(".\\UltimoDANFCe.vd"));
}

void GravaUltimoCupom(const QStringList& linhas)
{
    // Removed before the receipt is written, because ReimprimeUltimoCupom looks for this file
    // first and would otherwise repeat the older DANFCe.
    QFile::remove(ArquivoUltimoDANFCe());
    QFile f(ArquivoUltimoCupom());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    f.write(linhas.join(QLatin1Char('\n')).toUtf8());
    // The final line break keeps an empty list apart from a list with one blank line: the first
    // gives an empty file, the second a single break. ReimprimeUltimoCupom drops the last empty
    // piece when it splits the text.
    if (!linhas.isEmpty()) f.write("\n");
}

// Colunas da fonte condensada de uma impressora de 80 mm (fonte B).
int ColunasCondensada(int normal)
{
    // Multiplies before dividing because this is integer arithmetic: 48 columns give 64 and 42
    // give 56, while 64 / 48 alone would be 1.
    return normal * 64 / 48;
}

} // namespace

QStringList MontaImpressao(const QStringList& linhas)
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    const bool condensada = Config->GetTermicaCondensada();
    QStringList r;
    r << QStringLiteral("</zera>");
    if (condensada) r << QStringLiteral("<c>");
    for (int i = 0; i < Config->GetTermicaLinhasInicio(); ++i) r << QStringLiteral("</pular_linhas>");
    const int colunas = Config->GetTermicaColunas();
    // Separators are 9 columns shorter than the line and never shorter than 1. With 48 columns
    // they get 39 characters, or 64 - 9 = 55 in condensed mode.
    const int largura = std::max(1, (condensada ? ColunasCondensada(colunas) : colunas) - 9);
    for (const QString& l : linhas) {
        // Only a line that is exactly the tag is expanded; a tag inside a longer line goes on
        // unchanged.
        if (l == QLatin1String("</linha_simples>"))
            r << QString(largura, QLatin1Char('-'));
        else if (l == QLatin1String("</linha_dupla>"))
            r << QString(largura, QLatin1Char('='));
        else
            r << l;
    }
    for (int i = 0; i < Config->GetTermicaLinhasFim(); ++i) r << QStringLiteral("</pular_linhas>");
    if (Config->GetTermicaCortaPapel()) r << QStringLiteral("</corte_total>");
    // Done last so that it covers the whole list, the caller's lines included.
    if (Config->GetTermicaSemAcento()) {
        for (QString& l : r) l = Tools->RemoveAcentos(l);
    }
    return r;
}

void ImprimeTermica(const QStringList& linhas)
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    const QString impressora = Config->GetTermicaImpressora();
    if (impressora.trimmed().isEmpty()) {
        Tools->Aviso(TituloImpressao, QStringLiteral("Nenhuma impressora térmica configurada em Configurações."));
        return;
    }
    // The printer is activated before anything is saved, so a failure here leaves the previous
    // receipt available for reprinting.
    auto saida = ImpressoraTermica::SaidaPara(impressora);
    try {
        saida->Ativa();
    } catch (const std::exception& e) {
        Tools->Erro(TituloImpressao, QStringLiteral("Não foi possível ativar a impressora \"%1\".\r\n%2")
                                         .arg(impressora, QString::fromUtf8(e.what())));
        return;
    }
    const QByteArray bytes = ImpressoraTermica::Traduz(MontaImpressao(linhas));
    // Saves the raw lines, not the assembled list; otherwise a reprint would carry header, footer
    // and cut twice. Saving before sending also keeps the receipt for a reprint if the send fails.
    GravaUltimoCupom(linhas);
    QByteArray tudo = bytes;
    if (Config->GetTermicaAbrirGaveta()) tudo += ImpressoraTermica::ComandoGaveta();
    saida->Envia(tudo);
}

void RegistraUltimoDANFCe(int idNF)
{
    QFile f(ArquivoUltimoDANFCe());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    f.write(QByteArray::number(idNF) + '\n');
}

void ReimprimeUltimoCupom()
{
    QFile danfce(ArquivoUltimoDANFCe());
    if (danfce.open(QIODevice::ReadOnly | QIODevice::Text)) {
        bool ok = false;
        const int id = QString::fromLatin1(danfce.readAll()).trimmed().toInt(&ok);
        danfce.close();
        // Content that is not a positive number is ignored and the saved receipt is tried instead.
        // With a valid ID the function ends here even if printing fails: the user sees the message
        // and no older receipt comes out in its place.
        if (ok && id > 0) {
            QString mensagem;
            if (!TDoxTools().ImprimeNF(id, 1, mensagem))
                Tools->Aviso(QStringLiteral("Reimpressão"), mensagem);
            return;
        }
    }
    QFile f(ArquivoUltimoCupom());
    if (!f.exists() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Tools->Aviso(QStringLiteral("Reimpressão"), QStringLiteral("Não há cupom anterior para reimprimir."));
        return;
    }
    QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    // Closed first because ImprimeTermica rewrites this same file.
    f.close();
    ImprimeTermica(linhas);
}

void AbreGaveta()
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    const QString impressora = Config->GetTermicaImpressora();
    if (impressora.trimmed().isEmpty()) {
        Tools->Aviso(QStringLiteral("Gaveta"), QStringLiteral("Nenhuma impressora térmica configurada."));
        return;
    }
    try {
        auto saida = ImpressoraTermica::SaidaPara(impressora);
        saida->Ativa();
        saida->Envia(ImpressoraTermica::ComandoGaveta());
    } catch (const std::exception& e) {
        Tools->Erro(QStringLiteral("Gaveta"),
                    QStringLiteral("Não foi possível abrir a gaveta.\r\n") + QString::fromUtf8(e.what()));
    }
}

QStringList ListaImpressoras()
{
    // The leading blank entry matches the empty name that ImprimeTermica and AbreGaveta treat as
    // no printer configured.
    return QStringList{QString()} + ImpressoraTermica::ImpressorasInstaladas();
}

void TestaImpressora()
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    const QDateTime agora = QDateTime::currentDateTime();
    // Takes the normal printing path, so the test page gets the configured header and footer and
    // also becomes the last receipt, replacing the saved one.
    ImprimeTermica({QStringLiteral("<e></ce><n>"), QStringLiteral("TESTE DE IMPRESSAO"), QStringLiteral("</n></e></ae>"),
                    QStringLiteral("Data: ") + agora.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - Hora: ") +
                        agora.toString(QStringLiteral("HH:mm:ss")),
                    QStringLiteral("</linha_dupla>"), QStringLiteral("Impressora: ") + Config->GetTermicaImpressora(),
                    QStringLiteral("Colunas: ") + QString::number(Config->GetTermicaColunas()),
                    QStringLiteral("</linha_simples>"), QStringLiteral("<n>Negrito</n> normal <c>condensado</c>"),
                    QStringLiteral("</ce>Centralizado</ae>"), QStringLiteral("</ad>A direita</ae>"),
                    QStringLiteral("0123456789  Acentuacao: pao, coracao, feijao")});
}

} // namespace DoxTermica
